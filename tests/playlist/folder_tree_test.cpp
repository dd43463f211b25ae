// The folder tree: the per-level memory, keys in the tree, setting its path.
#include "error.h"
#include "form_fixture.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// root/Music (a.mp3) with Jazz (j.mp3), Pop (empty) and Rock, which holds Sub.
class FolderTreeTest : public ::testing::Test {
protected:
    // Builds the folders on disk, clears the tree's memory and selects Music, so that every test
    // starts from the same state.
    void SetUp() override
    {
        QDir d(root.path());
        for (const char* sub : {"Music/Jazz", "Music/Pop", "Music/Rock/Sub"})
            ASSERT_TRUE(d.mkpath(sub));
        for (const char* file : {"Music/a.mp3", "Music/Jazz/j.mp3"}) {
            QFile f(d.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        f.show();
        f.baum_knoten_merken();
        f.baum_ebene_merken();
        go("Music");
        const QModelIndex music = node("Music");
        // The model reads folders in the background. The tests need all three children of Music,
        // already sorted with Jazz in row 0, so waiting for the count alone would not do.
        f.folderModel->fetchMore(music);
        ASSERT_TRUE(waitUntil([&] {
            return f.folderModel->rowCount(music) == 3 && music.model()->index(0, 0, music).data() == "Jazz";
        }));
    }

    QString at(const QString& relative) const { return root.path() + u'/' + relative; }
    // Looks the index up anew on each call, because a plain QModelIndex must not be kept while the
    // model changes.
    QModelIndex node(const QString& relative) const { return f.folderModel->index(at(relative)); }
    void go(const QString& relative) { f.baum_pfad_setzen(at(relative)); }
    QString selected() const { return f.baum_pfad(); }

    // Music selected, with Rock remembered as the child last visited from it.
    void rockRemembered()
    {
        go("Music/Rock");
        go("Music");
        ASSERT_EQ(selected(), at("Music"));
    }

    void click(const QString& relative)
    {
        // Scrolling comes first, because visualRect gives a place that can be clicked just for an
        // item that is in view.
        const QModelIndex n = node(relative);
        f.ShellTreeView1->scrollTo(n);
        QTest::mouseClick(f.ShellTreeView1->viewport(), Qt::LeftButton, {}, f.ShellTreeView1->visualRect(n).center());
    }

    QTemporaryDir root;
    FormFixture fx;
    TForm1& f = fx.form();
};

TEST_F(FolderTreeTest, RightStepsBackIntoTheChildVisitedBefore)
{
    rockRemembered();
    f.ShellTreeView1->setFocus();
    QTest::keyClick(f.ShellTreeView1, Qt::Key_Right);
    EXPECT_EQ(selected(), at("Music/Rock"));
    // Tree, stored folder and file list must move together, so all three are checked after the
    // jump.
    EXPECT_EQ(f.playlistState().aktueller_ordner, at("Music/Rock"));
    EXPECT_EQ(f.FileList1->directory(), at("Music/Rock"));
}

TEST_F(FolderTreeTest, AClickOnAnotherChildLandsOnTheRememberedOneASecondSelectsIt)
{
    rockRemembered();
    // With Rock remembered, the click on Jazz is redirected to Rock. That leaves nothing to jump
    // to, so the same click made again reaches Jazz.
    click("Music/Jazz");
    EXPECT_EQ(selected(), at("Music/Rock"));
    // The highlight is checked besides the current folder, since the two are separate in Qt and
    // could differ after the redirection.
    EXPECT_TRUE(f.ShellTreeView1->selectionModel()->isSelected(node("Music/Rock")));
    EXPECT_FALSE(f.ShellTreeView1->selectionModel()->isSelected(node("Music/Jazz")));
    click("Music/Jazz");
    EXPECT_EQ(selected(), at("Music/Jazz"));
    EXPECT_EQ(f.FileList1->directory(), at("Music/Jazz"));
    EXPECT_EQ(f.FileList1->count(), 1);
}

TEST_F(FolderTreeTest, DownOntoTheFirstChildDoesNotJump)
{
    rockRemembered();
    f.ShellTreeView1Click();  // the list shows Music's file
    f.ShellTreeView1->setFocus();
    // Jazz is the row right below the open Music folder. Rock is remembered here too, but an arrow
    // down must go to the neighbour and not jump.
    QTest::keyClick(f.ShellTreeView1, Qt::Key_Down);
    EXPECT_EQ(selected(), at("Music/Jazz"));
    EXPECT_TRUE(f.playlistState().baum_pfeiltaste);
    // A key that is not an arrow has to clear the mark again.
    QTest::keyClick(f.ShellTreeView1, Qt::Key_F2);
    EXPECT_FALSE(f.playlistState().baum_pfeiltaste);
}

TEST_F(FolderTreeTest, EnterAndRightMoveTheFocusToTheFileListWhenItHasFiles)
{
    const struct {
        const char* folder;
        int key;
        bool toList;
    } cases[] = {
        {"Music/Pop", Qt::Key_Return, false},  // no files
        {"Music", Qt::Key_Return, true},
        {"Music/Jazz", Qt::Key_Right, true},   // no subfolders
        {"Music/Rock", Qt::Key_Right, false},  // no files
        {"Music", Qt::Key_Right, false},       // subfolders: the tree opens or steps in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " key " << c.key);
        f.baum_knoten_merken();  // no remembered node to jump to
        go(c.folder);
        ASSERT_EQ(selected(), at(c.folder));
        // Starts without a current row, so a 0 afterwards shows that the move to the list chose
        // its first file, and -1 that the list was left alone.
        f.FileList1->setItemIndex(-1);
        f.ShellTreeView1->setFocus();
        QTest::keyClick(f.ShellTreeView1, Qt::Key(c.key));
        EXPECT_EQ(f.focusWidget() == f.FileList1, c.toList);
        EXPECT_EQ(f.FileList1->itemIndex(), c.toList ? 0 : -1);
    }
}

TEST_F(FolderTreeTest, LevelsBelowTenLeaveTheMemoryAlone)
{
    QString deep = QStringLiteral("Music/Rock");
    go(deep);
    // Goes down one folder at a time, so each level is visited. With a root such as /tmp/x at
    // level 2, Rock is level 4 and d11 level 16, well past ten.
    for (int i = 0; i < 12; ++i) {
        deep += QStringLiteral("/d%1").arg(i);
        ASSERT_TRUE(QDir(root.path()).mkpath(deep));
        go(deep);
    }
    EXPECT_GT(FolderTree::level(f.ShellTreeView1->selectedNode()), 10);
    EXPECT_EQ(f.playlistState().aktueller_ordner, at(deep));
    // Going back up from below the remembered levels must still land exactly on the folder asked
    // for.
    go("Music/Rock/d0/d1");
    EXPECT_EQ(selected(), at("Music/Rock/d0/d1"));
    // Each slot may hold the root node or a node of its own level: slot 5, for example, a folder
    // at level 5. A deep folder written into a wrong slot would show up here.
    for (std::size_t level = 0; level < f.playlistState().ebenen_knoten.size(); ++level) {
        const QPersistentModelIndex& n = f.playlistState().ebenen_knoten[level];
        EXPECT_TRUE(n == f.playlistState().wurzel_knoten || FolderTree::level(n) == int(level)) << level;
    }
}

TEST_F(FolderTreeTest, TheHighlightFollowsTheJumpToTheRememberedChild)
{
    rockRemembered();
    f.ShellTreeView1->setFocus();
    QTest::keyClick(f.ShellTreeView1, Qt::Key_Right);
    ASSERT_EQ(selected(), at("Music/Rock"));
    const QModelIndexList highlighted = f.ShellTreeView1->selectionModel()->selectedIndexes();
    // Exactly one highlighted entry means that Music lost its highlight when Rock gained it.
    ASSERT_EQ(highlighted.size(), 1);
    EXPECT_EQ(highlighted.first(), node("Music/Rock"));
}

// Whether a folder holds folders is read beside the window: the arrow a folder without any
// shows at first goes when the answer comes; a folder that was listed shows what it holds.
TEST_F(FolderTreeTest, OnlyFoldersWithSubFoldersKeepAnExpandArrow)
{
    QDir(root.path()).mkpath(QStringLiteral("Music/Blues"));
    const struct {
        const char* folder;
        bool arrow;
    } cases[] = {{"Music", true}, {"Music/Rock", true}, {"Music/Jazz", false}, {"Music/Pop", false}, {"Music/Blues", false}};
    f.folderModel->index(at("Music/Blues"));  // listed anew now, not yet looked into
    // Checked right away, before the wait below, while the answer for Blues is still open: until
    // then a folder counts as having children.
    EXPECT_TRUE(f.folderModel->hasChildren(node("Music/Blues")));
    for (const auto& c : cases)
        EXPECT_TRUE(waitUntil([&] { return f.folderModel->hasChildren(node(c.folder)) == c.arrow; })) << c.folder;
}

TEST_F(FolderTreeTest, ADeepFolderIsScrolledIntoViewSideways)
{
    QString deep = QStringLiteral("Music/Rock");
    for (int i = 0; i < 14; ++i)
        deep += QStringLiteral("/Ebene%1").arg(i);
    ASSERT_TRUE(QDir(root.path()).mkpath(deep));
    go(deep);
    QTreeView* tree = f.ShellTreeView1;
    // Makes sure that the tree really is wider than its view; otherwise the check below would pass
    // without any scrolling.
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    // The rectangle is in viewport coordinates, so lying inside the viewport's own rectangle means
    // that the whole name is visible.
    const QRect text = tree->visualRect(node(deep));
    EXPECT_TRUE(tree->viewport()->rect().contains(text)) << text.left() << ".." << text.right();
}

TEST_F(FolderTreeTest, SettingAPathThatIsNoFolderRaisesTheTreeError)
{
    // The failure raised for the bad path is caught by guarded, and its text is then found in
    // fx.errors.
    guarded([this] { go("nowhere"); });
    EXPECT_EQ(fx.errors, QStringList{"\"" + at("nowhere") + "\" ist ein ungültiger Pfad"});
    // A refused path leaves the earlier selection in place.
    EXPECT_EQ(selected(), at("Music"));
    f.baum_pfad_setzen(QStringLiteral("/"));
    EXPECT_EQ(selected(), QStringLiteral("/"));
    EXPECT_EQ(FolderTree::level(f.ShellTreeView1->selectedNode()), 0);
}

}  // namespace
