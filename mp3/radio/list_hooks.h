// User actions on the station and link lists that Qt has no signal for.
#pragma once

#include <QObject>
#include <functional>

class QEvent;
class QListWidget;

// A press of any mouse button on a list: the list handles it first (moving its selection as
// for the left button, for every button), then `pressed` runs.
class ListPressHook : public QObject {
public:
    ListPressHook(QListWidget* list, std::function<void()> pressed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_;
    std::function<void()> pressed_;
    bool forwarding_ = false;
};

// A key pressed on a list: `enter` runs for Enter and Return (the key is consumed); for the
// other keys, once the list has handled the key, `moved` runs if the selected row changed.
class ListKeyHook : public QObject {
public:
    ListKeyHook(QListWidget* list, std::function<void()> enter, std::function<void()> moved);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_;
    std::function<void()> enter_;
    std::function<void()> moved_;
};
