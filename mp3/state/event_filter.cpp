/*
 * Runs a stored function on events before their target sees them; passOn sends one through with a
 * flag raised, so the nested delivery skips the function.
 */
#include "event_filter.h"

#include <QCoreApplication>

EventFilter::EventFilter(QObject* watched, Function function, QObject* owner)
    : QObject(owner ? owner : watched), function_(std::move(function))
{
    watched->installEventFilter(this);
}

void EventFilter::passOn(QObject* watched, QEvent* event)
{
    passingOn_ = true;
    QCoreApplication::sendEvent(watched, event);
    passingOn_ = false;
}

bool EventFilter::eventFilter(QObject* watched, QEvent* event)
{
    return !passingOn_ && function_ && function_(watched, event);
}
