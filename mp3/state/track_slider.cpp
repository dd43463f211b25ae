#include "track_slider.h"

#include <QStyle>
#include <QStyleOptionSlider>

QRect TrackSlider::handleRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void TrackSlider::sliderChange(SliderChange change)
{
    if (change == SliderValueChange && !paintedHandle_.isNull() && handleRect() == paintedHandle_)
        return;
    QSlider::sliderChange(change);
}

void TrackSlider::paintEvent(QPaintEvent* event)
{
    paintedHandle_ = handleRect();
    QSlider::paintEvent(event);
}
