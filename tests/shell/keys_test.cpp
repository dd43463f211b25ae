// The key table: keys reach the form first, whichever control has the focus.
#include "form_fixture.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The form is built unstarted and started here, then shown, and only then does the playlist take
// the focus, so a test begins with a running, visible form.
struct KeyFixture : FormFixture {
    KeyFixture() : FormFixture({}, false)
    {
        start();
        form().show();
        form().songLB->setFocus();
    }
    // A key pressed and released on the playlist, which has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form().songLB, key, modifiers);
    }
    // Row i gets the path /x/i.mp3 and the text i, and each anhaengen is paired with one
    // laut_anhaengen so that both appends stay in step.
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i) {
            form().playlistState().zeilen.anhaengen(QStringLiteral("/x/%1.mp3").arg(i), QString::number(i));
            form().playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
        }
    }
};
}  // namespace

TEST(Keys, NumericPadPlusAndMinusMoveTheVolumeTwoSteps)
{
    KeyFixture f;
    // From 50, one plus gives 52 and two minuses then give 48. KeypadModifier alone tells the
    // pad's key from the main keyboard's, since the key code is the same.
    f->volumeTB->setValue(50);
    f.press(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(f->volumeTB->value(), 52);
    f.press(Qt::Key_Minus, Qt::KeypadModifier);
    f.press(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(f->volumeTB->value(), 48);
    f.press(Qt::Key_Plus);  // the main keyboard's plus is not the pad's
    EXPECT_EQ(f->volumeTB->value(), 48);
}

TEST(Keys, DeleteRemovesTheSelectedRowOnlyWhileASongPlays)
{
    KeyFixture f;
    f.addRows(3);
    f->songLB->setCurrentRow(1);
    // Neither state may lose a row. The status is streamed as a number so that a failure names the
    // state.
    for (Spielstatus status : {Spielstatus::nichts, Spielstatus::radio}) {
        f->playbackState().spielstatus = status;
        f.press(Qt::Key_Delete);
        EXPECT_EQ(f->songLB->count(), 3) << int(status);
    }
    f->playbackState().spielstatus = Spielstatus::song;
    f.press(Qt::Key_Delete);
    // Row 1 of 0, 1, 2 is gone and the index stays 1, which now stands for /x/2.mp3.
    EXPECT_EQ(f->playlistState().zeilen_index, 1);
    EXPECT_EQ(f->playlist().pfade(), (QStringList{QStringLiteral("/x/0.mp3"), QStringLiteral("/x/2.mp3")}));
}

TEST(Keys, CtrlAAddsAllSongsOfTheFileListAndAAloneDoesNot)
{
    QTemporaryDir ordner;
    for (const char* name : {"a.mp3", "b.mp3"})
        QFile::copy(fixturePath(QStringLiteral("tone.mp3")), ordner.filePath(QString::fromLatin1(name)));
    KeyFixture f;
    // Setting the path and calling the click handler stand for a user picking the folder, which
    // holds two songs.
    f->baum_pfad_setzen(ordner.path());
    f->ShellTreeView1Click();
    f.press(Qt::Key_A);
    EXPECT_TRUE(f->playlist().pfade().isEmpty());
    f.press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f->playlist().pfade().size(), 2);
}

TEST(Keys, AltWhileASongPlaysStartsSchlussModeAndItsReleaseEndsIt)
{
    KeyFixture f;
    f->playbackState().spielstatus = Spielstatus::song;
    f->posTB->setValue(400);
    // Press and release are sent apart so that the state in between can be checked; the slider's
    // 400 is kept as schluss_merkposition on the press.
    QTest::keyPress(f->songLB, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(f->spielstatus(), Spielstatus::schluss);
    EXPECT_EQ(f->playbackState().schluss_merkposition, 400);
    QTest::keyRelease(f->songLB, Qt::Key_Alt);
    EXPECT_EQ(f->spielstatus(), Spielstatus::song);

    f->playbackState().spielstatus = Spielstatus::nichts;  // paused: Alt does nothing
    QTest::keyClick(f->songLB, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(f->spielstatus(), Spielstatus::nichts);
}

TEST(Keys, EscapeClicksThePlayButtonAndAKeyIsSeenOnce)
{
    KeyFixture f;
    QSignalSpy clicks(f->PlayB, &QPushButton::clicked);
    f.press(Qt::Key_Escape);
    EXPECT_EQ(clicks.count(), 1);
    f.press(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(clicks.count(), 1);
    // A key the playlist ignores goes on to its parents; the form acts on it once.
    f->volumeTB->setValue(50);
    // The key goes to the label instead of the playlist. Acting on it both there and at a parent
    // would give 54, not 52.
    QTest::keyClick(static_cast<QWidget*>(f->SongL), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(f->volumeTB->value(), 52);
}

TEST(Keys, ABlankStillReachesATextField)
{
    KeyFixture f;
    f->radioPanel->show();
    f->radioRE->setFocus();
    QTest::keyClicks(f->radioRE, QStringLiteral("a b"));
    EXPECT_EQ(f->radioRE->toPlainText(), QStringLiteral("a b"));
}
