// The machine going to sleep and waking up, as logind announces it on the system bus
// (PrepareForSleep). Only logind's own signal counts: the sender must own its bus name.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

class SleepWatch : public QObject {
    Q_OBJECT
public:
    // `changed(true)` before sleep, `changed(false)` on waking; on the thread that made it.
    SleepWatch(const QDBusConnection& bus, std::function<void(bool sleeping)> changed, QObject* parent = nullptr);
    // The bus takes logind's signal to us.
    bool watching() const { return watching_; }

private slots:
    void prepareForSleep(bool start);

private:
    std::function<void(bool)> changed_;
    bool watching_ = false;
};
