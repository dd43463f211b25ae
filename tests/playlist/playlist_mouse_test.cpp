// The mouse on the playlist: moving rows by dragging, click to play, removal at the edge,
// the hover label for long names.
#include "playlist_fixture.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace {

// Events go straight to the list's viewport through mouse() and drag(), so these tests need no
// real pointer. Rows are 13 pixels high, and rowY gives a point inside a row: row 2 spans y 26 to
// 38 and rowY(2) is 32.
class PlaylistMouseTest : public PlaylistTest {
protected:
    // Rows A, B, C, D with loudness values 1 to 4, B current; nothing plays.
    void fourRows()
    {
        // With this status the form takes a song to be playing, so the rows below just join the
        // list. Otherwise the first one would be started, and its path is made up.
        f.playbackState().spielstatus = Spielstatus::song;
        // Tests call this in a loop; rows left from the last case would make the same four paths
        // count as duplicates.
        f.leerenBClick();
        for (const char* name : {"A", "B", "C", "D"})
            f.neuen_song_eintragen(QStringLiteral("/m/%1.mp3").arg(name));
        // Distinct values per row reveal a move or removal that leaves the loudness list behind.
        for (int row = 0; row < 4; ++row)
            f.playlist_laut_setzen(row, QString::number(row + 1));
        f.playlistState().songindex = 1;
    }
};

TEST_F(PlaylistMouseTest, DraggingMovesARowInAllThreeLists)
{
    // The target is the row under the release point. In the first case B is taken from row 1 and
    // dropped at y 45, which is row 3, so C and D move up and B ends last. y 58 would be row 4,
    // which does not exist, so nothing moves.
    const struct {
        int from;
        int toY;
        QStringList rows;
        QStringList laut;
    } cases[] = {
        {1, rowY(3), {"A", "C", "D", "B"}, {"1", "3", "4", "2"}},
        {3, rowY(1), {"A", "D", "B", "C"}, {"1", "4", "2", "3"}},
        {1, rowY(4), {"A", "B", "C", "D"}, {"1", "2", "3", "4"}},    // below the last row
        {1, rowY(1) + 1, {"A", "B", "C", "D"}, {"1", "2", "3", "4"}}, // one pixel, same row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to y " << c.toY);
        fourRows();
        drag({50, rowY(c.from)}, {60, c.toY});
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(f.playlist().lautwerte(), c.laut);
        EXPECT_EQ(f.playlist().pfade().size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(TForm1::anzeigename(f.playlist().pfade().value(i)), c.rows.value(i));
        // The index stays a position and does not follow the song: after the first case it is
        // still 1, where C now stands.
        EXPECT_EQ(f.songindex(), 1);
        EXPECT_EQ(f.songLB->currentRow(), 1);
    }
}

TEST_F(PlaylistMouseTest, ReleasingWithoutVerticalMovementPlaysTheRow)
{
    startPlayer();
    playlistOf(QStringLiteral("ABC"), 0);
    // Press and release share y 32, so the 70 pixels sideways count as a click, and row 2 plays
    // instead of row 0.
    drag({50, rowY(2)}, {120, rowY(2)});
    EXPECT_EQ(f.songindex(), 2);
    EXPECT_EQ(rows(), (QStringList{"A", "B", "C"}));
}

TEST_F(PlaylistMouseTest, ReleasingAtTheLeftEdgeOrOutsideSidewaysRemovesTheRowThere)
{
    for (int x : {1, -20, 240}) {
        SCOPED_TRACE(x);
        fourRows();
        // The press is on B, but the release at y 32 decides: C goes, together with its value 3.
        drag({50, rowY(1)}, {x, rowY(2)});
        EXPECT_EQ(rows(), (QStringList{"A", "B", "D"}));
        EXPECT_EQ(f.playlist().lautwerte(), (QStringList{"1", "2", "4"}));
    }
}

TEST_F(PlaylistMouseTest, HoverLabelShowsNamesOfAtLeast41Characters)
{
    f.playbackState().spielstatus = Spielstatus::song;
    const QString name41(41, u'x');
    f.neuen_song_eintragen(QStringLiteral("/m/") + name41 + QStringLiteral(".mp3"));
    f.neuen_song_eintragen(QStringLiteral("/m/") + QString(40, u'y') + QStringLiteral(".mp3"));
    // The form is not shown here, so isVisible would be false throughout; isVisibleTo tells
    // whether the label would show if client did.
    auto shown = [this] { return f.Hilfsanzeige->isVisibleTo(f.client); };

    mouse(QEvent::MouseMove, 50, rowY(0), Qt::NoButton);
    EXPECT_TRUE(shown());
    EXPECT_EQ(f.Hilfsanzeige->text(), name41);
    const QRect label = f.Hilfsanzeige->geometry();
    // QRect::right() is left plus width minus 1, hence the + 1. The width depends on the font, so
    // it is left out by comparing rectangles of width 0.
    EXPECT_EQ(QRect(label.right() + 1, label.top(), 0, label.height()), QRect(840, rowY(0) + 39, 0, 21));

    mouse(QEvent::MouseMove, 50, rowY(1), Qt::LeftButton);  // button held: nothing changes
    EXPECT_TRUE(shown());
    mouse(QEvent::MouseMove, 50, rowY(1), Qt::NoButton);
    EXPECT_FALSE(shown());

    // These points all lie over row 0, whose long name would show the label, but close to the
    // left, upper and right borders, where it hides. The label is brought back before each one.
    const QPoint edges[] = {{9, 6}, {50, 3}, {216, 6}};
    for (QPoint p : edges) {
        mouse(QEvent::MouseMove, 50, rowY(0), Qt::NoButton);
        ASSERT_TRUE(shown());
        mouse(QEvent::MouseMove, p.x(), p.y(), Qt::NoButton);
        EXPECT_FALSE(shown()) << p.x() << "," << p.y();
    }
    mouse(QEvent::MouseMove, 50, rowY(5), Qt::NoButton);  // no row there
    EXPECT_FALSE(shown());
}

// The label's text fits its width: moving the cursor from the first character to the end
// scrolls nothing, and the end lies inside the label.
TEST_F(PlaylistMouseTest, TheHoverLabelIsWideEnoughForItsText)
{
    f.playbackState().spielstatus = Spielstatus::song;
    // The same count of narrow and wide letters gives different widths, so a width worked out from
    // the number of characters would fail here.
    const QString names[] = {QString(41, u'x'), QString(41, u'W'), QStringLiteral("Interpret mit langem Namen - Titel (Remix 2024)")};
    for (const QString& name : names)
        f.neuen_song_eintragen(QStringLiteral("/m/") + name + QStringLiteral(".mp3"));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(names[row].toStdString());
        mouse(QEvent::MouseMove, 50, rowY(row), Qt::NoButton);
        ASSERT_TRUE(f.Hilfsanzeige->isVisibleTo(f.client));
        QLineEdit* label = f.Hilfsanzeige;
        EXPECT_EQ(label->text(), names[row]);
        EXPECT_EQ(label->geometry().right() + 1, 840);
        // The rectangle is in the label's own coordinates, so it shifts when the line edit scrolls
        // its text.
        auto cursor = [label] { return label->inputMethodQuery(Qt::ImCursorRectangle).toRect(); };
        label->setCursorPosition(0);
        const QRect start = cursor();
        label->setCursorPosition(int(names[row].size()));
        const QRect end = cursor();
        // If the text had scrolled, the cursor would have travelled less than the full text width.
        EXPECT_EQ(end.left() - start.left(), QFontMetrics(label->font()).horizontalAdvance(names[row]));
        EXPECT_LE(end.right(), label->width());
        label->setCursorPosition(0);
    }
}

}  // namespace
