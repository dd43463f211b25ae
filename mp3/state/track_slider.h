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

    // How far an arrow key and a Page key move the handle; 0 keeps the slider's own steps,
    // which a click on the groove and the wheel use too.
    void setKeySteps(int arrow, int page)
    {
        arrowStep_ = arrow;
        pageStep_ = page;
    }

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect handleRect() const;
    void moveByKey(QKeyEvent* event);
    QRect paintedHandle_;
    std::function<void()> keyMoveBefore_;
    std::function<void()> keyMoveAfter_;
    int arrowStep_ = 0;
    int pageStep_ = 0;
};
