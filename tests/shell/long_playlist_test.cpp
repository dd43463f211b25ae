// Long playlists taken in beside the window: the second start's answer comes before the rows
// are all there, the rows keep their order, the window's events run meanwhile, a line too
// long for a path is passed over, a playlist handed over meanwhile waits its turn, and a
// window that goes while rows are added leaves nothing behind.
#include "form_fixture.h"
#include "shell/second_start.h"
#include "text_file_feed.h"
#include "wait.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {
constexpr int kBigRows = 100000;
// Long enough for the slowest build (AddressSanitizer on a busy machine).
constexpr int kTakenInMs = 120000;

QString writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

// Paths of songs that need not exist: with levelling off they are added unchecked.
QStringList songPaths(const QString& stem, int count)
{
    QStringList paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/musik/%1-%2.mp3").arg(stem).arg(i, 6, 10, QLatin1Char('0')));
    return paths;
}

QByteArray linesOf(const QStringList& lines)
{
    QByteArray data;
    for (const QString& line : lines)
        data += line.toUtf8() + "\r\n";
    return data;
}

QStringList titles(TForm1& form)
{
    QStringList out;
    for (int i = 0; i < form.sendertitelLB->count(); ++i)
        out.append(form.sendertitelLB->item(i)->text());
    return out;
}

// A player that plays a song: added songs only join the playlist.
struct PlayingForm : FormFixture {
    PlayingForm() : FormFixture({}, false)
    {
        start();
        form().playbackState().spielstatus = Spielstatus::song;
    }
};
}  // namespace

TEST(LongPlaylist, AHandOffIsAnsweredBeforeItsRowsAreAllThereAndTheyComeInOrder)
{
    PlayingForm f;
    const QStringList songs = songPaths(QStringLiteral("lied"), kBigRows);
    const QString liste = writeFile(f.dataPath(QStringLiteral("gross.m3u")), linesOf(songs));

    std::atomic<bool> answered{false};
    std::optional<int> exitCode;
    std::thread second([&] {
        exitCode = instanztest(f->environment().instanceChannel, liste);
        answered = true;
    });
    const bool inTime = waitUntil([&] { return answered.load(); }, 10000);
    const int rowsAtTheAnswer = f->playlist().count();
    second.join();
    ASSERT_TRUE(inTime);
    EXPECT_EQ(exitCode, 0);
    EXPECT_LT(rowsAtTheAnswer, kBigRows);

    // An event posted now runs while rows are still being added.
    std::optional<int> rowsAtTheProbe;
    QTimer::singleShot(0, f.operator->(), [&] { rowsAtTheProbe = f->playlist().count(); });
    ASSERT_TRUE(f.takenIn(kTakenInMs));
    ASSERT_TRUE(rowsAtTheProbe.has_value());
    EXPECT_LT(*rowsAtTheProbe, kBigRows);
    EXPECT_TRUE(f->playlist().pfade() == songs) << f->playlist().count() << " rows";
    EXPECT_EQ(f->songLB->count(), kBigRows);
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
}

// A 1 MB line is no path and no address: it adds nothing, and the lines around it are taken.
TEST(LongPlaylist, ALineTooLongForAPathIsPassedOver)
{
    const QByteArray huge = "http://127.0.0.1:9/" + QByteArray(1 << 20, 'x') + ".mp3";
    struct Case {
        const char* name;
        QByteArray line;
    } cases[] = {{"a song line", "/musik/" + QByteArray(1 << 20, 'y') + ".mp3"},
                 {"a link line", huge},
                 {"without a line end", huge}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayingForm f;
        const bool last = QByteArray(c.name) == "without a line end";
        QByteArray data = "/musik/a.mp3\r\nhttp://127.0.0.1:9/vorher\r\n" + c.line;
        data += last ? QByteArray() : "\r\nhttp://127.0.0.1:9/nachher\r\n/musik/b.mp3\r\n";
        f->eingabefeldE->setText(writeFile(f.dataPath(QStringLiteral("lang.m3u")), data));
        ASSERT_TRUE(f.takenIn());
        EXPECT_EQ(f->playlist().pfade(), last ? QStringList{"/musik/a.mp3"} : (QStringList{"/musik/a.mp3", "/musik/b.mp3"}));
        EXPECT_EQ(f->radioState().senderfileLB, last ? QStringList{"http://127.0.0.1:9/vorher"}
                                                     : (QStringList{"http://127.0.0.1:9/vorher", "http://127.0.0.1:9/nachher"}));
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    }
}

// The playlist load dialog reports such a line by its first bytes among the files not found.
TEST(LongPlaylist, ALoadedLineTooLongIsReportedByItsBeginning)
{
    PlayingForm f;
    QStringList reports;
    f->meldung_zeigen = [&](const QString& text) { reports.append(text); };
    const QString song = writeFile(f.dataPath(QStringLiteral("a.mp3")), QByteArray());
    const QString liste = writeFile(f.dataPath(QStringLiteral("lang.m3u")),
                                    "/" + QByteArray(1 << 20, 'z') + "\r\n" + song.toUtf8() + "\r\n");
    f->playlist_dialog = [&](bool, const QString&, const QString&) { return liste; };
    f->playfileladen();
    ASSERT_TRUE(f.takenIn());
    EXPECT_EQ(f->playlist().pfade(), QStringList{song});
    EXPECT_EQ(reports, QStringList{QStringLiteral("nicht (mehr) gefunden:\r\r/") + QString(99, u'z') + QStringLiteral("...\r")});
}

// What is handed over while a playlist is being taken in follows it: the second playlist's
// links replace the first's once its turn comes, and songs join the playlist in the order
// they were handed over.
TEST(LongPlaylist, WhatComesMeanwhileWaitsItsTurn)
{
    PlayingForm f;
    const QStringList first = songPaths(QStringLiteral("erste"), 20000);
    const QString a = writeFile(f.dataPath(QStringLiteral("a.m3u")),
                                "http://127.0.0.1:9/a\r\n" + linesOf(first));
    const QString b = writeFile(f.dataPath(QStringLiteral("b.pls")),
                                "File1=http://127.0.0.1:9/b1\r\nTitle1=B1\r\nFile2=http://127.0.0.1:9/b2\r\n/musik/pls.mp3\r\n");
    const QString c = writeFile(f.dataPath(QStringLiteral("c.m3u")), "/musik/c.mp3\r\n");
    f->eingabefeldE->setText(a);
    f->eingabefeldE->setText(QStringLiteral("/musik/einzeln.mp3"));
    f->eingabefeldE->setText(b);
    f->eingabefeldE->setText(c);
    EXPECT_LT(f->playlist().count(), first.size());
    ASSERT_TRUE(f.takenIn(kTakenInMs));
    EXPECT_TRUE(f->playlist().pfade() == first + (QStringList{"/musik/einzeln.mp3", "/musik/c.mp3"}))
        << f->playlist().count() << " rows";
    // The .pls form adds no songs; c.m3u opened last and held no links.
    EXPECT_TRUE(f->radioState().senderfileLB.isEmpty());
    EXPECT_TRUE(titles(f.form()).isEmpty());
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
}

namespace {
int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }
}  // namespace

// A window that closes, or is destroyed, while rows are being added adds no more and leaves
// no reading thread behind.
TEST(LongPlaylist, AWindowThatGoesMidwayDropsTheRest)
{
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "destroyed");
        auto f = std::make_unique<PlayingForm>();
        const int threadsBefore = threadCount();
        (*f)->eingabefeldE->setText(
            writeFile(f->dataPath(QStringLiteral("gross.m3u")), linesOf(songPaths(QStringLiteral("lied"), kBigRows))));
        ASSERT_TRUE(waitUntil([&] { return (*f)->playlist().count() > 0; }));
        if (closed) {
            (*f)->close();
            const int rows = (*f)->playlist().count();
            runEventsFor(100);
            EXPECT_EQ((*f)->playlist().count(), rows);
            EXPECT_LT(rows, kBigRows);
            EXPECT_TRUE(f->takenIn(0));
            EXPECT_EQ(threadCount(), threadsBefore);
        }
        f.reset();
        runEventsFor(50);
        EXPECT_LE(threadCount(), threadsBefore);
    }
}

// The reading thread checks each line (the playlist load dialog opens each line's file there)
// and hands the verdict on with the line, in file order; a line too long is not checked.
TEST(LongPlaylist, TheReadingThreadChecksEachLine)
{
    QTemporaryDir dir;
    const QByteArray data = "ja-1\nnein\n" + QByteArray(kMaxLineBytes + 1, 'j') + "\nja-2";
    const QString path = writeFile(dir.filePath(QStringLiteral("l.m3u")), data);
    std::atomic<int> onTheTakersThread{0};
    QThread* const taker = QThread::currentThread();
    std::atomic<bool> woken{false};
    TextFileFeed feed(
        path, [&] { woken = true; },
        [&](const TextLine& line) {
            onTheTakersThread += QThread::currentThread() == taker;
            return line.bytes.startsWith("ja");
        });
    QList<TextLine> lines;
    TextFileFeed::State state = TextFileFeed::State::opening;
    ASSERT_TRUE(waitUntil([&] {
        state = feed.take(lines, 2);
        return state == TextFileFeed::State::ended || state == TextFileFeed::State::failed;
    }));
    EXPECT_EQ(state, TextFileFeed::State::ended);
    EXPECT_TRUE(woken);
    EXPECT_EQ(onTheTakersThread, 0);
    ASSERT_EQ(lines.size(), 4);
    const QByteArray bytes[] = {"ja-1", "nein", QByteArray(kMaxLineBytes, 'j'), "ja-2"};
    const bool passed[] = {true, false, true, true};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].bytes, bytes[i]) << i;
        EXPECT_EQ(lines[i].passed, passed[i]) << i;
        EXPECT_EQ(lines[i].tooLong, i == 2) << i;
    }
}
