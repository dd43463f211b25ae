/*
 * Checks for files, pauses in a nested event loop and asks the application to quit.
 */
#include "desktop_host.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

bool DesktopHost::fileExists(const QString& path) { return QFileInfo(path).isFile(); }

void DesktopHost::wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void DesktopHost::endProgram()
{
    // exit() does nothing before the main event loop runs; the flag remembers the request.
    endRequested_ = true;
    QCoreApplication::exit(0);
}
