/*
 * A running timer marks the interval of the last text shown, and it alone decides whether offer
 * shows or holds.
 */
#include "playback/text_throttle.h"

#include <utility>

TextThrottle::TextThrottle(std::chrono::milliseconds interval, Show show)
    : interval_(interval), show_(std::move(show))
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { intervalOver(); });
}

void TextThrottle::offer(const QString& text)
{
    if (timer_.isActive()) {
        held_ = text;
        return;
    }
    timer_.start(interval_);
    show_(text, false);
}

void TextThrottle::intervalOver()
{
    // Nothing held, or dropped: the timer stays stopped, so the next offer shows at once.
    if (!held_)
        return;
    // Emptied before show_ runs, so a text offered from inside the callback is not lost.
    const QString text = *std::exchange(held_, std::nullopt);
    timer_.start(interval_);
    show_(text, true);
}
