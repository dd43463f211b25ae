// Texts from outside that may come at any rate (a station's titles), shown at most once an
// interval: the first at once, those that come within the interval after it are held, and
// the newest of them is shown when the interval is over. The last text offered is always
// shown, unless it is dropped.
#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class TextThrottle {
public:
    // `show` gets each text let through and whether it was held back.
    using Show = std::function<void(const QString& text, bool held)>;
    TextThrottle(std::chrono::milliseconds interval, Show show);

    void offer(const QString& text);
    // A text held back is not shown; the next text offered is still held while the interval
    // of the last one shown runs.
    void drop() { held_.reset(); }
    bool holding() const { return held_.has_value(); }

private:
    void intervalOver();

    std::chrono::milliseconds interval_;
    Show show_;
    std::optional<QString> held_;
    QTimer timer_;  // single shot: the interval of the last text shown
};
