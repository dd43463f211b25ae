// Waiting by condition with a bound, letting the event loop run meanwhile.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

template <class Predicate>
bool waitUntil(Predicate done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Lets the event loop run for a fixed time (for checking that something does NOT happen).
inline void runEventsFor(int ms)
{
    waitUntil([] { return false; }, ms);
}
