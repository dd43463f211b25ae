/*
 * Skips repaints while the handle would stay on the rectangle last painted, and lets keys move it
 * by steps of their own. paintEvent records that rectangle and sliderChange compares the new one
 * with it. keyPressEvent runs the two callbacks around moveByKey.
 */
#include "track_slider.h"

#include <QKeyEvent>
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
    // The new value is already set here, so handleRect gives the place it would be painted at. A
    // null rectangle means nothing has been painted yet.
    if (change == SliderValueChange && !paintedHandle_.isNull() && handleRect() == paintedHandle_)
        return;
    QSlider::sliderChange(change);
}

void TrackSlider::paintEvent(QPaintEvent* event)
{
    paintedHandle_ = handleRect();
    QSlider::paintEvent(event);
}

void TrackSlider::moveByKey(QKeyEvent* event)
{
    // QSlider reads its step properties while it handles the key, so they are swapped for this one
    // call and put back.
    const int arrow = singleStep();
    const int page = pageStep();
    if (arrowStep_ > 0)
        setSingleStep(arrowStep_);
    if (pageStep_ > 0)
        setPageStep(pageStep_);
    QSlider::keyPressEvent(event);
    setSingleStep(arrow);
    setPageStep(page);
}

void TrackSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (keyMoveBefore_)
            keyMoveBefore_();
        moveByKey(event);
        if (keyMoveAfter_)
            keyMoveAfter_();
        return;
    default:
        QSlider::keyPressEvent(event);
    }
}
