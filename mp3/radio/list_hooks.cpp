/*
 * Event filters that let a callback run after a list has dealt with a press or a key itself. Mouse
 * presses are caught on the viewport, which receives them, and keys on the list. Both hooks are
 * children of their list and are deleted with it.
 */
#include "list_hooks.h"

#include "list_selection.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

ListPressHook::ListPressHook(QListWidget* list, std::function<void()> pressed)
    : QObject(list), list_(list), pressed_(std::move(pressed))
{
    list->viewport()->installEventFilter(this);
}

bool ListPressHook::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (forwarding_ || !press)
        return false;
    // sendEvent passes through this filter again; the flag lets that inner call reach the list
    // instead of recursing without end.
    forwarding_ = true;
    QCoreApplication::sendEvent(watched, event);
    forwarding_ = false;
    const int row = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row();
    if (row >= 0)
        list_->setCurrentRow(row);
    pressed_();
    return true;
}

ListKeyHook::ListKeyHook(QListWidget* list, std::function<void()> enter, std::function<void()> moved)
    : QObject(list), list_(list), enter_(std::move(enter)), moved_(std::move(moved))
{
    list->installEventFilter(this);
}

bool ListKeyHook::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (enter_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        enter_();
        return true;
    }
    if (moved_) {
        // Checked once the list has handled the key.
        const int before = selectedRow(list_);
        // The queued call runs after this filter has returned and the list has moved its
        // selection.
        QMetaObject::invokeMethod(this, [this, before] {
            if (selectedRow(list_) != before)
                moved_();
        }, Qt::QueuedConnection);
    }
    return false;
}
