// The window's sliders. A value change repaints the slider only when its handle lands on
// another pixel: the position slider is set five times a second, and on a long song its
// handle moves one pixel in many steps.
#pragma once

#include <QSlider>

class TrackSlider : public QSlider {
public:
    explicit TrackSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect handleRect() const;
    QRect paintedHandle_;
};
