// The application object with the general error handler: a PlayerError that escapes an event
// handler is shown in a message box, and the program goes on.
#pragma once

#include <QApplication>

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
