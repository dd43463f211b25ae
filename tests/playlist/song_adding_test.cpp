// Many songs added at once (the button "alle", files dropped on the playlist): the rows come in
// slices from the event loop, in order, with the window's events between them; what comes
// meanwhile waits its turn, and a window that closes midway adds no more.
#include "form_fixture.h"
#include "wait.h"

#include <QDropEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>

namespace {
// Long enough for the slowest build (AddressSanitizer on a busy machine).
constexpr int kTakenInMs = 60000;

// A player that plays a song: added songs only join the playlist.
struct PlayingForm : FormFixture {
    PlayingForm() : FormFixture({}, false)
    {
        start();
        form().playbackState().spielstatus = Spielstatus::song;
    }
};

QStringList songPaths(const QString& folder, int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("%1/lied-%2.mp3").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
    return paths;
}

// Empty files: with levelling off nothing reads them.
void createFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
}

// Drops the names on the playlist as a file manager does.
void dropOnPlaylist(TForm1& form, const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.songLB->viewport(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.songLB->viewport(), &drop);
}
}  // namespace

TEST(SongAdding, ManySongsJoinInSlicesAndInOrder)
{
    struct Case {
        const char* name;
        bool alle;
        int songs;
    } cases[] = {{"alle, 3 files", true, 3},
                 {"alle, 5000 files", true, 5000},
                 {"a drop of 3 files", false, 3},
                 {"a drop of 5000 files", false, 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayingForm f;
        QTemporaryDir folder;
        const QStringList songs = songPaths(folder.path(), c.songs);
        if (c.alle) {
            createFiles(songs);
            f->baum_pfad_setzen(folder.path());
            f->ShellTreeView1Click();
            ASSERT_EQ(f->FileList1->count(), c.songs);
            f->alleB->click();
        } else {
            // Names without ".mp3" are passed over.
            QStringList dropped = songs;
            dropped.insert(1, folder.filePath(QStringLiteral("notiz.txt")));
            dropOnPlaylist(f.form(), dropped);
        }
        // Nothing is added inside the handler: no nested event loop runs there.
        EXPECT_EQ(f->playlist().count(), 0);

        std::optional<int> rowsAtTheProbe;
        QTimer::singleShot(0, f.operator->(), [&] { rowsAtTheProbe = f->playlist().count(); });
        ASSERT_TRUE(f.takenIn(kTakenInMs));
        ASSERT_TRUE(rowsAtTheProbe.has_value());
        if (c.songs > 1000) {
            EXPECT_LT(*rowsAtTheProbe, c.songs);
        }
        EXPECT_TRUE(f->playlist().pfade() == songs) << f->playlist().count() << " rows";
        EXPECT_EQ(f->songLB->count(), c.songs);
        EXPECT_EQ(f->playlist().lautwerte(), QStringList(c.songs, QStringLiteral("30")));
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    }
}

// An event that comes while the rows are added runs between two slices: a second drop joins
// after the first one's songs, and a close drops the rest.
TEST(SongAdding, WhatComesMidwayRunsBetweenSlices)
{
    constexpr int kSongs = 20000;
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "a close" : "a second drop");
        PlayingForm f;
        const QStringList first = songPaths(QStringLiteral("/musik/erste"), kSongs);
        const QStringList second = songPaths(QStringLiteral("/musik/zweite"), 3);
        dropOnPlaylist(f.form(), first);
        std::optional<int> rowsMidway;
        QTimer::singleShot(0, f.operator->(), [&] {
            rowsMidway = f->playlist().count();
            if (close)
                f->close();
            else
                dropOnPlaylist(f.form(), second);
        });
        ASSERT_TRUE(waitUntil([&] { return rowsMidway.has_value(); }));
        EXPECT_LT(*rowsMidway, kSongs);
        if (close) {
            runEventsFor(100);
            EXPECT_EQ(f->playlist().count(), *rowsMidway);
            EXPECT_TRUE(f.takenIn(0));
        } else {
            ASSERT_TRUE(f.takenIn(kTakenInMs));
            EXPECT_TRUE(f->playlist().pfade() == first + second) << f->playlist().count() << " rows";
        }
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    }
}
