// Hands the events of one object (or, installed on the application, of all) to a function.
#pragma once

#include <QObject>
#include <functional>

class QEvent;

class EventFilter : public QObject {
public:
    // Returns true to consume the event.
    using Function = std::function<bool(QObject* watched, QEvent* event)>;

    // Owned by `owner`, or by the watched object when there is none.
    explicit EventFilter(QObject* watched, Function function = {}, QObject* owner = nullptr);
    void setFunction(Function function) { function_ = std::move(function); }
    // Lets the watched object handle an event now, past this filter, before the function
    // goes on with it.
    void passOn(QObject* watched, QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Function function_;
    bool passingOn_ = false;
};
