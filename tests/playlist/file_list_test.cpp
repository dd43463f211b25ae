// The file list: which files it lists, sorting with the labels, adding from it.
#include "form_fixture.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Sets both the access and the modification time, in seconds, so a sort by date depends on the
// number given and not on how fast the test runs. An ASSERT that fails here leaves only this
// helper: the test is marked as failed but goes on.
void touch(const QString& path, qint64 mtime = 1700000000)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.close();
    const utimbuf times{mtime, mtime};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

// Asks the list itself row by row, so the result is in the order the list holds at that moment;
// the sorting tests compare exactly that.
QStringList names(const FileList& list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result.append(list.name(i));
    return result;
}

// The order of the fields matters: f is bound to the form inside fx and so must follow it, and the
// folder, declared first, is removed only after the window is gone.
class FileListTest : public ::testing::Test {
protected:
    QString in(const QString& name) const { return dir.path() + u'/' + name; }

    QTemporaryDir dir;
    FormFixture fx;
    TForm1& f = fx.form();
};

TEST_F(FileListTest, ListsMp3FilesOfAnyCaseOnly)
{
    // Near misses beside the three real ones: the ending not last (e.mp3.txt), no dot at all
    // (mp3), and a hidden file with the right ending.
    for (const char* name : {"b.mp3", "A.MP3", "c.Mp3", "d.txt", "e.mp3.txt", "mp3", ".hidden.mp3"})
        touch(in(name));
    // A folder is left out even when its name ends like a song's.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.mp3"));
    // A link counts by what it leads to: the one to b.mp3 is listed under its own name, the one to
    // a path that does not exist is not.
    ASSERT_EQ(symlink(QFile::encodeName(in("b.mp3")).constData(), QFile::encodeName(in("link.mp3")).constData()), 0);
    ASSERT_EQ(symlink("/nowhere", QFile::encodeName(in("dangling.mp3")).constData()), 0);
    f.FileList1->setDirectory(dir.path());
    EXPECT_EQ(names(*f.FileList1), (QStringList{"A.MP3", "b.mp3", "c.Mp3", "link.mp3"}));
    // A folder that cannot be read must empty the list; the four names from before may not stay.
    f.FileList1->setDirectory(in("missing"));
    EXPECT_EQ(f.FileList1->count(), 0);
    f.FileList1->setDirectory(QString());
    EXPECT_EQ(f.FileList1->count(), 0);
}

TEST_F(FileListTest, SortLabelsSwitchTheKeyAndAReversalStaysInForce)
{
    // The times make the date order unlike both name orders: newest first gives b, C, a, while the
    // names give a, b, C or C, b, a. A click that sorted by the wrong key would show.
    touch(in("b.mp3"), 1700000300);
    touch(in("a.mp3"), 1700000100);
    touch(in("C.mp3"), 1700000200);
    f.dateiliste_sortieren();  // as at start: by name, A to Z
    f.FileList1->setDirectory(dir.path());
    EXPECT_EQ(names(*f.FileList1), (QStringList{"a.mp3", "b.mp3", "C.mp3"}));

    const QColor inUse(128, 128, 128), other(160, 160, 164);
    auto colour = [](QLabel* l) { return l->palette().color(QPalette::WindowText); };
    // The steps build on each other and cannot be reordered: each starts from the key and
    // direction the one before left. Changing the label keeps the direction, clicking the label in
    // use turns it round.
    const struct {
        QLabel* label;
        QStringList order;
    } clicks[] = {
        {f.sortDateL, {"b.mp3", "C.mp3", "a.mp3"}},  // newest first
        {f.sortDateL, {"a.mp3", "C.mp3", "b.mp3"}},  // again: oldest first
        {f.sortNameL, {"C.mp3", "b.mp3", "a.mp3"}},  // Z to A: the reversal stays
        {f.sortNameL, {"a.mp3", "b.mp3", "C.mp3"}},
    };
    for (const auto& c : clicks) {
        QTest::mouseClick(c.label, Qt::LeftButton);
        EXPECT_EQ(names(*f.FileList1), c.order);
        EXPECT_EQ(colour(c.label), inUse);
        EXPECT_EQ(colour(c.label == f.sortNameL ? f.sortDateL : f.sortNameL), other);
    }
    f.FileList1->setDirectory(dir.path());  // a refill keeps the order
    EXPECT_EQ(names(*f.FileList1), (QStringList{"a.mp3", "b.mp3", "C.mp3"}));
}

TEST_F(FileListTest, EnterAddsTheSelectedFilesInListOrder)
{
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"})
        touch(in(name));
    f.playbackState().spielstatus = Spielstatus::song;  // a song plays: additions only join the list
    f.baum_pfad_setzen(dir.path());
    ASSERT_EQ(f.FileList1->count(), 4);
    // Row -1 drops the former selection first; the rows are then added one by one, since Select
    // without Clear keeps what is already selected.
    auto select = [this](std::initializer_list<int> rows) {
        f.FileList1->setItemIndex(-1);
        for (int row : rows)
            f.FileList1->selectionModel()->select(f.FileList1->model()->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // Selected as 3, 0, 2 but expected as a, c, d: the order of the rows decides, not the order of
    // selecting.
    select({3, 0, 2});
    QTest::keyClick(f.FileList1, Qt::Key_Return);
    EXPECT_EQ(f.playlist().pfade(), (QStringList{in("a.mp3"), in("c.mp3"), in("d.mp3")}));
    // The keypad's Enter is a key code of its own in Qt. The new song goes to the end, index 3,
    // and a size of 4 shows that the earlier three were not added again.
    select({1});
    QTest::keyClick(f.FileList1, Qt::Key_Enter);
    EXPECT_EQ(f.playlist().pfade().value(3), in("b.mp3"));
    EXPECT_EQ(f.playlist().pfade().size(), 4);
}

TEST_F(FileListTest, AlleAddsEveryFileThenTheTreeHasTheFocus)
{
    for (const char* name : {"b.mp3", "a.mp3"})
        touch(in(name));
    f.playbackState().spielstatus = Spielstatus::song;
    f.baum_pfad_setzen(dir.path());
    // The list gets the focus first, so that finding it in the tree at the end proves that the
    // button moved it.
    f.FileList1->setFocus();
    f.alleB->click();
    ASSERT_TRUE(fx.takenIn());
    EXPECT_EQ(f.playlist().pfade(), (QStringList{in("a.mp3"), in("b.mp3")}));
    EXPECT_EQ(f.FileList1->itemIndex(), 0);
    EXPECT_EQ(f.focusWidget(), f.ShellTreeView1);
}

TEST_F(FileListTest, PathsJoinTheTreeFolderAndTheNameAsTheyStand)
{
    touch(in("a.mp3"));
    f.playbackState().spielstatus = Spielstatus::song;
    f.baum_pfad_setzen(dir.path());
    f.FileList1->setItemIndex(0);
    f.FileList1Click();
    // The root folder's path ends in "/" already: its files get two slashes.
    f.baum_pfad_setzen(QStringLiteral("/"));
    // Tree and list now point to different folders. The path is built from the tree's folder, "/"
    // plus "/" plus "a.mp3", and not from the folder the list was filled from.
    f.FileList1->setDirectory(dir.path());
    f.aus_file_list_uebernehmen(0);
    EXPECT_EQ(f.playlist().pfade(), (QStringList{in("a.mp3"), QStringLiteral("//a.mp3")}));
}

// A click's release may already wait in the queue when its press moves the focus into the
// list; the press is handled first all the same, and the click adds the file.
TEST_F(FileListTest, TheFirstClickAfterAnotherControlHadTheFocusAddsTheFile)
{
    touch(in("a.mp3"));
    touch(in("b.mp3"));
    f.playbackState().spielstatus = Spielstatus::song;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.baum_pfad_setzen(dir.path());
    for (QWidget* before : {static_cast<QWidget*>(f.ShellTreeView1), static_cast<QWidget*>(f.leerenB)}) {
        SCOPED_TRACE(before->metaObject()->className());
        // Without this the second round would find the first round's song, and the wait below
        // would end before the click had done anything.
        f.playlist_listen_leeren();
        before->setFocus();
        ASSERT_TRUE(waitUntil([&] { return before->hasFocus(); }));
        QWidget* rows = f.FileList1->viewport();
        // Row 1 is b.mp3, so a click that took the first row instead would add a.mp3 and be
        // noticed.
        const QPoint p = f.FileList1->rowRect(1).center();
        // postEvent only queues the release, and Qt then owns the event; mousePress delivers its
        // press at once. The release is therefore handled when waitUntil runs the events, after
        // the press has moved the focus.
        QCoreApplication::postEvent(rows, new QMouseEvent(QEvent::MouseButtonRelease, p, rows->mapToGlobal(p),
                                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QTest::mousePress(rows, Qt::LeftButton, {}, p);
        ASSERT_TRUE(waitUntil([&] { return !f.playlist().pfade().isEmpty(); })) << "the click added nothing";
        EXPECT_EQ(f.playlist().pfade(), QStringList{in("b.mp3")});
        EXPECT_TRUE(f.FileList1->hasFocus());
        // The press ends where no row is, for the application's button state.
        QTest::mouseRelease(rows, Qt::LeftButton, {}, QPoint(5, rows->height() - 5));
    }
}

TEST_F(FileListTest, LeavingTheListFramesItsCurrentEntryInBlue)
{
    for (const char* name : {"a.mp3", "b.mp3"})
        touch(in(name));
    f.baum_pfad_setzen(dir.path());
    f.show();
    f.FileList1->setItemIndex(1);
    f.FileList1Exit();
    EXPECT_EQ(f.FileList1->frameRow(), 1);
    const QImage list = f.FileList1->viewport()->grab().toImage();
    const QRect row = f.FileList1->rowRect(1);
    // The list's frame lies just outside the row: one pixel above its top and one below its
    // bottom, as QRect's bottom() is still the row's last line. Reading the image at widget
    // coordinates holds only for a device pixel ratio of 1.
    EXPECT_EQ(list.pixelColor(row.center().x(), row.top() - 1), QColor(0, 0, 255));
    EXPECT_EQ(list.pixelColor(row.center().x(), row.bottom() + 1), QColor(0, 0, 255));

    // Going back into the list takes its frame away (-1 means no row) and frames the tree's
    // selected node instead, here on the top line of the node's own rectangle.
    f.FileList1Enter();
    EXPECT_EQ(f.FileList1->frameRow(), -1);
    EXPECT_EQ(f.ShellTreeView1->frameNode(), f.ShellTreeView1->selectedNode());
    const QImage tree = f.ShellTreeView1->viewport()->grab().toImage();
    const QRect text = f.ShellTreeView1->visualRect(f.ShellTreeView1->selectedNode());
    EXPECT_EQ(tree.pixelColor(text.center().x(), text.top()), QColor(0, 0, 255));
}

}  // namespace
