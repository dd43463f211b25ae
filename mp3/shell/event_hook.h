// Runs a function on the events of one object or, installed on the application, of all.
#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

class EventHook : public QObject {
public:
    // The function returns true to consume the event.
    using Function = std::function<bool(QObject* watched, QEvent* event)>;

    EventHook(QObject* watched, Function function, QObject* parent)
        : QObject(parent), function_(std::move(function))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return function_(watched, event); }

private:
    Function function_;
};
