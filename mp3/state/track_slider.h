// The window's sliders. A value change repaints the slider only when its handle lands on
// another pixel: the position slider is set five times a second, and on a long song its
// handle moves one pixel in many steps.
#pragma once

#include <QSlider>
#include <functional>

class TrackSlider : public QSlider {
public:
    explicit TrackSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

    // Called before and after a key moves the handle (arrows, Page keys, Home, End).
    void onKeyMove(std::function<void()> before, std::function<void()> after)
    {
        keyMoveBefore_ = std::move(before);
        keyMoveAfter_ = std::move(after);
    }

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect handleRect() const;
    QRect paintedHandle_;
    std::function<void()> keyMoveBefore_;
    std::function<void()> keyMoveAfter_;
};
