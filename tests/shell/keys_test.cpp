// The key table: keys reach the form first, whichever control has the focus.
#include "form_fixture.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Each test builds its own KeyFixture, so rows, volume and play state set in one test never reach
// the next. The constructor starts the player, shows the form and puts the focus on the playlist.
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
        // QTest delivers the press and the release to songLB itself, wherever the focus is at that
        // moment. Tests that need to look between press and release send the two events
        // themselves.
        QTest::keyClick(form().songLB, key, modifiers);
    }
    // Row i gets the path /x/i.mp3, the title i and the loudness 30, so addRows(3) gives /x/0.mp3
    // to /x/2.mp3. The files need not exist. Numbering starts at 0 on each call, so a second call
    // would add the same paths again.
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Path and title go in together and the loudness straight after, so the lists have
            // equal length again before the next row is added.
            form().playlistState().zeilen.anhaengen(QStringLiteral("/x/%1.mp3").arg(i), QString::number(i));
            form().playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
        }
    }
};
}  // namespace

// Both plus keys arrive as Qt::Key_Plus and only KeypadModifier tells them apart. From 50 the
// value goes to 52, then by two minus keys to 48, where the plain plus leaves it.
TEST(Keys, NumericPadPlusAndMinusMoveTheVolumeTwoSteps)
{
    KeyFixture f;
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
    // One fixture serves both states, so the count must still be 3 after the second Delete. The
    // streamed status tells which state failed.
    for (Spielstatus status : {Spielstatus::nichts, Spielstatus::radio}) {
        f->playbackState().spielstatus = status;
        f.press(Qt::Key_Delete);
        EXPECT_EQ(f->songLB->count(), 3) << int(status);
    }
    f->playbackState().spielstatus = Spielstatus::song;
    f.press(Qt::Key_Delete);
    // The index stays at 1 after the removal, which is now the place of /x/2.mp3, the row that
    // moved up.
    EXPECT_EQ(f->playlistState().zeilen_index, 1);
    EXPECT_EQ(f->playlist().pfade(), (QStringList{QStringLiteral("/x/0.mp3"), QStringLiteral("/x/2.mp3")}));
}

TEST(Keys, CtrlAAddsAllSongsOfTheFileListAndAAloneDoesNot)
{
    // Declared before the fixture and so destroyed after it: the folder and its files last as long
    // as the form that lists them.
    QTemporaryDir ordner;
    for (const char* name : {"a.mp3", "b.mp3"})
        QFile::copy(fixturePath(QStringLiteral("tone.mp3")), ordner.filePath(QString::fromLatin1(name)));
    KeyFixture f;
    f->baum_pfad_setzen(ordner.path());
    f->ShellTreeView1Click();
    // The plain A comes first, while the playlist is still empty, so a song it added could not be
    // mistaken for one added by Ctrl+A.
    f.press(Qt::Key_A);
    EXPECT_TRUE(f->playlist().pfade().isEmpty());
    f.press(Qt::Key_A, Qt::ControlModifier);
    // Songs can join the playlist after the key press has returned, so the rows are counted only
    // once everything is taken in.
    ASSERT_TRUE(f.takenIn());
    EXPECT_EQ(f->playlist().pfade().size(), 2);
}

TEST(Keys, AltWhileASongPlaysStartsSchlussModeAndItsReleaseEndsIt)
{
    KeyFixture f;
    f->playbackState().spielstatus = Spielstatus::song;
    f->posTB->setValue(400);
    // Press and release are sent apart because the mode exists only between them. The press also
    // stores the slider's position, here 400, in schluss_merkposition.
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
    // The count stays at 1: with Shift held, Escape does not click the button.
    f.press(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(clicks.count(), 1);
    // A key the playlist ignores goes on to its parents; the form acts on it once.
    f->volumeTB->setValue(50);
    // The label passes the key up through its parents, and the form could meet it at more than one
    // stop. Acting once gives 52, acting twice would give 54.
    QTest::keyClick(static_cast<QWidget*>(f->SongL), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(f->volumeTB->value(), 52);
}

TEST(Keys, ABlankStillReachesATextField)
{
    KeyFixture f;
    // The panel is shown first because a field inside a hidden panel cannot hold the focus.
    f->radioPanel->show();
    f->radioRE->setFocus();
    QTest::keyClicks(f->radioRE, QStringLiteral("a b"));
    EXPECT_EQ(f->radioRE->toPlainText(), QStringLiteral("a b"));
}

// Keys for what only the mouse does on the playlist.
TEST(Keys, CtrlUpAndDownMoveTheSelectedRowInTheThreeListsAndTheRowStaysSelected)
{
    // Each case gives the starting row, the keys pressed with Ctrl, and the order expected
    // afterwards. Moving row 1 down gives 0, 2, 1, 3 with the loudness values 30, 32, 31, 33. The
    // second case needs the selection to travel with the row: the second Down must pick it up at 2
    // to bring it to 3.
    const struct {
        int row;
        std::vector<Qt::Key> keys;
        QStringList paths;
        QStringList laut;
        int selected;
    } cases[] = {
        {1, {Qt::Key_Down}, {"0", "2", "1", "3"}, {"30", "32", "31", "33"}, 2},
        {1, {Qt::Key_Down, Qt::Key_Down}, {"0", "2", "3", "1"}, {"30", "32", "33", "31"}, 3},
        {2, {Qt::Key_Up}, {"0", "2", "1", "3"}, {"30", "32", "31", "33"}, 1},
        {0, {Qt::Key_Up}, {"0", "1", "2", "3"}, {"30", "31", "32", "33"}, 0},  // the top row stays
        {3, {Qt::Key_Down}, {"0", "1", "2", "3"}, {"30", "31", "32", "33"}, 3},  // so does the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        KeyFixture f;
        f.addRows(4);
        // addRows gives every row the loudness 30. Distinct values from 30 to 33 make it visible
        // when a value does not move with its path.
        for (int i = 0; i < 4; ++i)
            f->playlist_laut_setzen(i, QString::number(30 + i));
        f->playlistState().songindex = 1;
        f->songLB->setCurrentRow(c.row);
        for (Qt::Key key : c.keys)
            f.press(key, Qt::ControlModifier);
        QStringList expected;
        for (const QString& p : c.paths)
            expected.append(QStringLiteral("/x/%1.mp3").arg(p));
        EXPECT_EQ(f->playlist().pfade(), expected);
        EXPECT_EQ(f->playlist().lautwerte(), c.laut);
        // The list widget holds its own texts, so they are compared separately; a row's title is
        // the same number as in its path.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(f->songLB->item(i)->text(), c.paths[i]);
        EXPECT_EQ(f->songLB->currentRow(), c.selected);
        EXPECT_EQ(f->songindex(), 1);  // as with the mouse, a move leaves the current song's index
    }
    KeyFixture f;
    f.addRows(2);
    f->songLB->setCurrentRow(0);
    f.press(Qt::Key_Down);  // without Ctrl the selection moves, not the row
    EXPECT_EQ(f->playlist().pfade(), (QStringList{QStringLiteral("/x/0.mp3"), QStringLiteral("/x/1.mp3")}));
    EXPECT_EQ(f->songLB->currentRow(), 1);
}

TEST(Keys, CtrlDeleteRemovesTheSelectedRowOnceInEveryState)
{
    for (Spielstatus status : {Spielstatus::nichts, Spielstatus::song}) {
        SCOPED_TRACE(int(status));
        KeyFixture f;
        f.addRows(3);
        f->playlistState().songindex = 0;
        f->songLB->setCurrentRow(1);
        f->playbackState().spielstatus = status;
        // While a song plays, plain Delete removes a row too, so both rules could fire for this
        // key. A second removal at row 1 would also take /x/2.mp3.
        f.press(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(f->playlist().pfade(), (QStringList{QStringLiteral("/x/0.mp3"), QStringLiteral("/x/2.mp3")}));
    }
}

TEST(Keys, TheMenuKeyAndShiftF10OpenThePlaylistMenuAtTheSelectedRow)
{
    KeyFixture f;
    QList<QMenu*> menus;
    QList<QPoint> points;
    // The replaced function records menu and position instead of opening anything, so the test
    // needs nobody to close a menu.
    f->menue_zeigen = [&](QMenu* menu, QPoint p) {
        menus.append(menu);
        points.append(p);
    };
    f.addRows(3);
    f->songLB->setCurrentRow(2);
    f.press(Qt::Key_Menu);
    f.press(Qt::Key_F10, Qt::ShiftModifier);
    f.press(Qt::Key_F10);
    // Three keys but two entries: F10 without Shift opens nothing. The assertion also guards the
    // indexing below, since both lists grow together.
    ASSERT_EQ(menus, (QList<QMenu*>{f->PlaylisteMenu, f->PlaylisteMenu}));
    // visualItemRect answers in viewport coordinates, so the viewport has to do the mapping; the
    // list itself would be off by its frame.
    const QRect row = f->songLB->visualItemRect(f->songLB->item(2));
    EXPECT_EQ(points[0], f->songLB->viewport()->mapToGlobal(row.bottomLeft()));
    EXPECT_EQ(points[1], points[0]);
}

TEST(Keys, TabIntoAListWithNothingSelectedSelectsItsFocusedEntrySoThatEnterActsOnIt)
{
    QTemporaryDir ordner;
    for (const char* name : {"a.mp3", "b.mp3"})
        QFile::copy(fixturePath(QStringLiteral("tone.mp3")), ordner.filePath(QString::fromLatin1(name)));
    KeyFixture f;
    f->baum_pfad_setzen(ordner.path());
    f->ShellTreeView1Click();
    // hasFocus is true only in the active window, so the test waits for activation before it
    // checks where Tab leads.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form()));
    f->sortDateL->setFocus();
    QTest::keyClick(f->sortDateL, Qt::Key_Tab);
    ASSERT_TRUE(f->FileList1->hasFocus());
    EXPECT_EQ(f->FileList1->itemIndex(), 0);
    QTest::keyClick(f->FileList1, Qt::Key_Return);
    EXPECT_EQ(f->playlist().pfade(), QStringList{ordner.filePath(QStringLiteral("a.mp3"))});

    // The Left key from the playlist moves the focus and leaves the selection alone.
    f->FileList1->setItemIndex(-1);
    // Left reaches the same list as Tab did, but the index must stay at -1: only arriving by Tab
    // selects an entry.
    QTest::keyClick(f->songLB, Qt::Key_Left);
    ASSERT_TRUE(f->FileList1->hasFocus());
    EXPECT_EQ(f->FileList1->itemIndex(), -1);

    // The playlist and the station list, both behind the file list in the Tab order.
    f->playlist_zeile_waehlen(-1);
    QTest::keyClick(f->FileList1, Qt::Key_Tab);
    ASSERT_TRUE(f->songLB->hasFocus());
    // Item 0 is the row that Return added above, so this step depends on that one.
    EXPECT_EQ(f->songLB->selectedItems(), QList<QListWidgetItem*>{f->songLB->item(0)});
    f->radiosenderLB->addItems({QStringLiteral("Eins"), QStringLiteral("Zwei")});
    f->radiosenderLB->show();
    f->FileList1->setFocus();
    // Tab passes over hidden widgets. With the station list shown, the same key from the file list
    // now stops there instead of at the playlist.
    QTest::keyClick(f->FileList1, Qt::Key_Tab);
    ASSERT_TRUE(f->radiosenderLB->hasFocus());
    EXPECT_EQ(f->radiosenderLB->selectedItems(), QList<QListWidgetItem*>{f->radiosenderLB->item(0)});
    EXPECT_NE(f->SongL->text(), QStringLiteral("verbinde.."));  // selecting connects nothing
}
