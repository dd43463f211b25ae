// The window without a title bar: tray, "X", dragging by the title line, the menu.
#include "form_fixture.h"
#include "shell/shell_dialogs.h"
#include "wait.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {
// The two hooks are replaced by recorders, so no box or menu opens and waits for a user: the
// question returns answer at once, where false stands for Cancel, and the menu is only noted. The
// lambdas hold this, so the fixture must stay where it was built.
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
    // A move event names no button of its own, only those held, so NoButton goes with MouseMove.
    // Local and global points are given separately and need not agree.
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
    // The left click just above hid the window; it is shown again so that the check on Cancel
    // means something.
    f->fenster_zeigen();

    f->TaskBarIcon1Down(Qt::RightButton, QPoint(700, 600));
    f->TaskBarIcon1Down(Qt::MiddleButton, QPoint(50, 60));
    // The box is asked for 120 to the left of and 150 above the click: (700, 600) gives (580,
    // 450). The second point, (-70, -90), shows that no bounds are applied at this stage.
    EXPECT_EQ(f.questions, (QList<QPoint>{QPoint(580, 450), QPoint(-70, -90)}));
    EXPECT_TRUE(f->isVisible());  // Cancel leaves everything as it was

    f.answer = true;
    f->TaskBarIcon1Down(Qt::RightButton, QPoint(700, 600));
    EXPECT_FALSE(f->isVisible());
}

// The question box as the tray shows it: German buttons, and whole on the screen wherever
// the tray's corner puts it.
TEST(Window, TheTrayQuestionSaysJaAndAbbrechenAndStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The second corner is the last point of the screen, where a box has no room and has to be
    // moved; the others lie further inside.
    struct Case {
        QPoint corner;
        const char* press;
        bool answer;
    } cases[] = {{screen.bottomRight() - QPoint(120, 150), "Abbrechen", false},
                 {screen.bottomRight(), "Ja", true},
                 {screen.topLeft() + QPoint(10, 20), "Abbrechen", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        QStringList buttons;
        QRect placed;
        // Reads the box once it is placed, then presses a button; a box still open after
        // that is closed so that the test cannot hang.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    box->reject();
        });
        guard.start(5000);
        // The box runs its own event loop, so this timer fires while frage_verlassen_box below is
        // still waiting. guard is also its context: once guard is destroyed, the lambda, which
        // refers to locals, can no longer run.
        QTimer::singleShot(100, &guard, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                // Geometry and button texts are read before the click, which closes the box.
                placed = box->frameGeometry();
                for (QAbstractButton* b : box->buttons())
                    buttons << b->text();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == QLatin1String(c.press))
                        b->click();
            }
        });
        EXPECT_EQ(frage_verlassen_box(c.corner), c.answer);
        // Button order differs between platform styles, so the texts are sorted.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Ja")}));
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                             << placed.height();
        if (c.corner.x() + placed.width() <= screen.right() && c.corner.y() + placed.height() <= screen.bottom()) {
            EXPECT_EQ(placed.topLeft(), c.corner) << "placed where asked when it fits";
        }
    }
}

TEST(Window, TheXButtonClosesThePlayer)
{
    WindowFixture f;
    QTest::mouseClick(f->exitB, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
}

// The process ends with its window: by the time the window goes, the settings are written
// and the downloads removed, and nothing is left for the window's destruction to do.
TEST(Window, ClosingWritesTheSettingsAndRemovesTheDownloadsBeforeTheWindowGoes)
{
    WindowFixture f;
    // The folder's path is asked for while the form is still open, for the check after the close.
    const QString downloads = QFileInfo(f->download_datei(QStringLiteral("temp.tmp"))).absolutePath();
    ASSERT_TRUE(QFileInfo(downloads).isDir());
    const QString ini = f.dataPath(QStringLiteral("mp3.ini"));
    // With the old file gone, a file found after the click can only come from the close.
    QFile::remove(ini);
    QTest::mouseClick(f->exitB, Qt::LeftButton);
    EXPECT_FALSE(f->isVisible());
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "settings not written at the close";
    EXPECT_EQ(file.readAll().count("\r\n"), 9);
    EXPECT_FALSE(QFileInfo::exists(downloads));
    file.close();
    // Destroying the window writes nothing more.
    QFile::remove(ini);
    f.form().FormDestroy();
    EXPECT_FALSE(QFileInfo::exists(ini));
}

TEST(Window, DraggingTheTitleLineMovesTheWindowWithoutBounds)
{
    WindowFixture f;
    sendMouse(f->SongL, QEvent::MouseButtonPress, QPoint(10, 5), QPoint(0, 0), Qt::LeftButton);
    EXPECT_EQ(QPoint(f->shellState().maus_x, f->shellState().maus_y), QPoint(10, 5));
    // The press point (10, 5) is taken off the global position, and a fixed 152 more horizontally:
    // (500, 300) gives (338, 295). The next move gives (-142, -3), which is not clamped to zero.
    // Without a held button the window stays put.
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
    // The window's place (100, 40) plus (136, 212) is the point below the button.
    EXPECT_EQ(f.menuPoints[0], QPoint(236, 252));
}

// The file list gaining the focus and a station picked let no pending event run in their
// middle: an event posted before them runs after them.
TEST(Window, FocusFramesAndAStationPickRunNoPendingEvents)
{
    WindowFixture f;
    struct Case {
        const char* name;
        std::function<void()> handler;
    } cases[] = {{"the file list gains the focus", [&] { f->FileList1Enter(); }},
                 {"a station is picked", [&] { f->radiosenderLBClick(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        QTimer::singleShot(0, f.operator->(), [&] { ran = true; });
        c.handler();
        EXPECT_FALSE(ran);
        EXPECT_TRUE(waitUntil([&] { return ran; }));
    }
}
