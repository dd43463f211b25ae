// Connects the shell controls' events to their handlers.
#include "state/TForm1.h"

#include "error.h"
#include "shell/event_hook.h"
#include "shell/shell_dialogs.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace {
Qt::MouseButton trayButton(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        return Qt::RightButton;
    case QSystemTrayIcon::MiddleClick:
        return Qt::MiddleButton;
    default:
        return Qt::LeftButton;
    }
}
}  // namespace

void TForm1::wireShell()
{
    frage_verlassen = frage_verlassen_box;
    menue_zeigen = menue_aufklappen;
    tastenvorschau_einrichten();

    connect(eingabefeldE, &QLineEdit::textChanged, this, [this] { guarded([this] { eingabefeldEChange(); }); });
    connect(exitB, &QPushButton::clicked, this, [this] { guarded([this] { exitBClick(); }); });
    connect(playlisteB, &QPushButton::clicked, this, [this] { guarded([this] { playlisteBClick(); }); });
    connect(TaskBarIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick)
            guarded([&] { TaskBarIcon1Down(trayButton(reason), QCursor::pos()); });
    });
    new EventHook(TaskbarL, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && TaskbarL->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            guarded([this] { TaskbarLClick(); });
        return false;
    }, this);
    new EventHook(SongL, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) {
            SongLMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            SongLMouseMove(mouse->buttons(), mouse->globalPosition().toPoint());
        }
        return false;
    }, this);
}
