// The window's sliders repaint only when a new value moves the handle on screen.
#include "state/track_slider.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
}  // namespace

TEST(TrackSlider, RepaintsOnlyWhenTheHandleLandsOnAnotherPixel)
{
    QWidget window;
    window.resize(200, 40);
    TrackSlider slider(&window);
    slider.setGeometry(0, 0, 150, 25);
    slider.setRange(0, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    PaintCounter counter;
    slider.installEventFilter(&counter);
    QList<int> told;
    QObject::connect(&slider, &QSlider::valueChanged, [&](int v) { told.append(v); });

    slider.setValue(1);  // 1/1000 of fewer than 150 pixels: the same place
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);

    slider.setValue(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);

    slider.setRange(0, 100);  // other changes repaint as before
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(told, (QList<int>{1, 500, 100}));
}
