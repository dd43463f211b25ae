// Connects the shell controls' events to their handlers.
#include "state/TForm1.h"

#include "shell/shell_dialogs.h"
#include "state/event_filter.h"
#include "state/wiring.h"

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

// Tests that replace the question or the menu must assign theirs after this has run, as it sets
// both members anew.
void TForm1::wireShell()
{
    frage_verlassen = frage_verlassen_box;
    menue_zeigen = menue_aufklappen;
    tastenvorschau_einrichten();

    wire(eingabefeldE, &QLineEdit::textChanged, this, &TForm1::eingabefeldEChange);
    wire(exitB, &QPushButton::clicked, this, &TForm1::exitBClick);
    wire(playlisteB, &QPushButton::clicked, this, &TForm1::playlisteBClick);
    // A click is a left release inside the label. Qt sends the release to the widget that was
    // pressed even when the pointer has left it, so dragging off the label before letting go
    // cancels.
    new EventFilter(TaskbarL, [this, click = underGuard(this, &TForm1::TaskbarLClick)](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && TaskbarL->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            click();
        return false;
    }, this);
    new EventFilter(SongL, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress) {
            SongLMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            // The press is kept relative to the label but the move is taken in screen coordinates,
            // since label coordinates would shift with the window being dragged.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            SongLMouseMove(mouse->buttons(), mouse->globalPosition().toPoint());
        }
        return false;
    }, this);
}
