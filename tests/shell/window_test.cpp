// The window without a title bar: tray, "X", dragging by the title line, the menu.
#include "form_fixture.h"
#include "wait.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

namespace {
struct WindowFixture : FormFixture {
    WindowFixture() : FormFixture({}, false)
    {
        start();
        form().show();
        form().frage_verlassen = [this](QPoint p) {
            questions.append(p);
            return answer;
        };
        form().menue_zeigen = [this](QMenu* menu, QPoint p) {
            menus.append(menu);
            menuPoints.append(p);
        };
    }
    QList<QPoint> questions;
    bool answer = false;
    QList<QMenu*> menus;
    QList<QPoint> menuPoints;
};

void sendMouse(QWidget* w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
}  // namespace

TEST(Window, TheTrayHidesAndShowsTheWindowAndAsksBeforeEnding)
{
    WindowFixture f;
    EXPECT_FALSE(f->TaskBarIcon1->isVisible());
    QTest::mouseClick(f->TaskbarL, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f->TaskBarIcon1->isVisible());
    f->TaskBarIcon1Down(Qt::LeftButton, QPoint(500, 500));
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->TaskBarIcon1->isVisible());  // stays in the tray
    f->TaskBarIcon1Down(Qt::LeftButton, QPoint(500, 500));
    EXPECT_FALSE(f->isVisible());
    f->fenster_zeigen();

    f->TaskBarIcon1Down(Qt::RightButton, QPoint(700, 600));
    f->TaskBarIcon1Down(Qt::MiddleButton, QPoint(50, 60));
    EXPECT_EQ(f.questions, (QList<QPoint>{QPoint(580, 450), QPoint(-70, -90)}));
    EXPECT_TRUE(f->isVisible());  // Cancel leaves everything as it was

    f.answer = true;
    f->TaskBarIcon1Down(Qt::RightButton, QPoint(700, 600));
    EXPECT_FALSE(f->isVisible());
}

TEST(Window, TheXButtonClosesThePlayer)
{
    WindowFixture f;
    QTest::mouseClick(f->exitB, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
}

TEST(Window, DraggingTheTitleLineMovesTheWindowWithoutBounds)
{
    WindowFixture f;
    sendMouse(f->SongL, QEvent::MouseButtonPress, QPoint(10, 5), QPoint(0, 0), Qt::LeftButton);
    EXPECT_EQ(QPoint(f->maus_x, f->maus_y), QPoint(10, 5));
    sendMouse(f->SongL, QEvent::MouseMove, QPoint(), QPoint(500, 300), Qt::LeftButton);
    EXPECT_EQ(f->pos(), QPoint(500 - 10 - 152, 300 - 5));
    sendMouse(f->SongL, QEvent::MouseMove, QPoint(), QPoint(20, 2), Qt::LeftButton);
    EXPECT_EQ(f->pos(), QPoint(20 - 10 - 152, 2 - 5));
    sendMouse(f->SongL, QEvent::MouseMove, QPoint(), QPoint(900, 700), Qt::NoButton);
    EXPECT_EQ(f->pos(), QPoint(20 - 10 - 152, 2 - 5));
}

TEST(Window, ThePlaylistButtonPopsItsMenuUpBelowIt)
{
    WindowFixture f;
    f->move(100, 40);
    QTest::mouseClick(f->playlisteB, Qt::LeftButton);
    ASSERT_EQ(f.menus.size(), 1);
    EXPECT_EQ(f.menus[0], f->PlaylisteMenu);
    EXPECT_EQ(f.menuPoints[0], QPoint(236, 252));
}
