/*
 * Shows a PlayerError that leaves an event handler and reports the event as not handled, so the
 * event loop keeps running.
 */
#include "guarded_application.h"

#include "error.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const PlayerError& e) {
        presentError(e.text(), e.detail());
        return false;
    }
}
