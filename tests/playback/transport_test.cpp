// Song playback through the form's handlers, with the real engine and sound server: what
// plays reaches the null sink's monitor.
#include "playback_helpers.h"
#include "wait.h"
#include "sink_capture.h"

#include <QLabel>
#include <QListWidget>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using testsupport::SinkCapture;

namespace {
// Every test gets a fresh form that has already been started when its body begins. A fatal failure
// in SetUp keeps GoogleTest from running the body, so no test plays on a form whose start reported
// an error.
class Transport : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.start();
        ASSERT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    }
    TForm1& form() { return f.form(); }
    FormFixture f;
};
}  // namespace

TEST_F(Transport, SelectedSongPlaysAndTheTitleLineShowsNameLengthAndBitrate)
{
    // Recording begins before the song, so its onset is part of the capture and firstSound() can
    // serve as the zero point for the slices below.
    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    addSong(form(), QStringLiteral("tone.mp3"));
    playRow(form(), 0);

    EXPECT_EQ(form().spielstatus(), Spielstatus::song);
    EXPECT_EQ(form().songindex(), 0);
    EXPECT_EQ(form().playbackState().playbild, QStringLiteral("stop"));
    EXPECT_TRUE(form().trackTimer->isActive());
    EXPECT_EQ(form().playbackState().songdauer, 3);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("tone [00:03]"));
    EXPECT_EQ(form().playbackState().song_text, QStringLiteral("tone [00:03]"));
    EXPECT_EQ(form().trayicon()->toolTip(), QStringLiteral("tone [00:03]"));
    // The file's bytes over 3 s times 125 (a little above 128 with the encoder's header).
    const double bytes = double(QFileInfo(fixturePath(QStringLiteral("tone.mp3"))).size());
    // nearbyint rounds halves to the even number, by default, as the bitrate text does: 127.5 and
    // 128.5 both give 128. For a 3 s song, 48000 bytes / 375 = 128.
    EXPECT_EQ(form().bitrateL->text(), QString::number(std::nearbyint(bytes / 375)));

    ASSERT_TRUE(waitUntil([&] { return capture.snapshot().firstSound() >= 0 && capture.snapshot().seconds() > 1.0; }));
    const auto heard = capture.stop();
    const double start = heard.firstSound();
    // The first 0.1 s after the onset is left out of the measurement. The tolerance of 3 % accepts
    // about 427 to 453 Hz.
    EXPECT_NEAR(heard.slice(start + 0.1, heard.seconds()).frequency(), 440, 440 * 0.03);
}

// A 128 kbit/s song behind a 1 MiB tag: the bitrate counts the audio alone.
TEST_F(Transport, TheBitrateLeavesOutTheTagInFront)
{
    addSong(form(), QStringLiteral("id3_huge.mp3"));
    playRow(form(), 0);
    bool number = false;
    const int kbits = form().bitrateL->text().toInt(&number);
    // A song without a length shows " - ", which toInt turns into 0. The flag tells that case from
    // a number that is merely wrong.
    ASSERT_TRUE(number) << form().bitrateL->text().toStdString();
    // If the tag were counted, a 3 s song would show about 2796 too much (1048576 / 375), far
    // outside the 2 % allowed.
    EXPECT_NEAR(kbits, 128, 128 * 0.02);
}

TEST_F(Transport, PlayButtonPausesAndResumesAtTheSamePlace)
{
    addSong(form(), QStringLiteral("tone.mp3"));
    playRow(form(), 0);
    // The position is in bytes. Some of the song must have played first, so that the pause has a
    // place other than the beginning to keep.
    ASSERT_TRUE(waitUntil([&] { return songPosition(form()) > 44100; }));

    form().PlayBClick();
    EXPECT_EQ(form().spielstatus(), Spielstatus::nichts);
    EXPECT_FALSE(form().trackTimer->isActive());
    EXPECT_EQ(form().playbackState().playbild, QStringLiteral("start"));
    EXPECT_FALSE(songPlaying(form()));
    const std::uint64_t paused = songPosition(form());
    // Longer than one 200 ms interval of the position timer, so a stream or timer that was still
    // running would have time to move the position.
    runEventsFor(300);
    EXPECT_EQ(songPosition(form()), paused);

    // The label is overwritten so that the check below proves that resuming writes song_text back,
    // and does not just find the old line still there.
    form().SongL->setText(QStringLiteral("something else"));
    form().PlayBClick();
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);
    EXPECT_TRUE(songPlaying(form()));
    EXPECT_TRUE(form().trackTimer->isActive());
    EXPECT_EQ(form().playbackState().playbild, QStringLiteral("stop"));
    EXPECT_EQ(form().SongL->text(), form().playbackState().song_text);
    ASSERT_TRUE(waitUntil([&] { return songPosition(form()) > paused; }));
    EXPECT_LT(songPosition(form()) - paused, std::uint64_t{44100 * 4});  // went on, did not restart
}

TEST_F(Transport, EndOfSongGoesOnToTheNextAndTheLastOneStops)
{
    addSong(form(), QStringLiteral("song_a.mp3"));
    addSong(form(), QStringLiteral("song_b.mp3"));
    playRow(form(), 0);
    // The row and the status are awaited together, so the checks that follow see the second song
    // playing and not only selected.
    ASSERT_TRUE(waitUntil([&] { return form().songLB->currentRow() == 1 && form().spielstatus() == Spielstatus::song; }, 4000));
    EXPECT_EQ(form().songindex(), 1);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("song_b [00:01]"));

    ASSERT_TRUE(waitUntil([&] { return form().spielstatus() == Spielstatus::nichts; }, 4000));
    EXPECT_EQ(form().playbackState().playbild, QStringLiteral("start"));
    EXPECT_EQ(form().songLB->currentRow(), 1);
    // Unlike a pause, the end of the last song leaves the timer running. The step below depends on
    // it, since its tick sets the button back to "start".
    EXPECT_TRUE(form().trackTimer->isActive());

    // Play after the end: the button shows "stop", and "start" again at the timer's next tick.
    form().PlayBClick();
    // No events run between the click and this check, so the timer cannot have changed the button
    // yet.
    EXPECT_EQ(form().playbackState().playbild, QStringLiteral("stop"));
    EXPECT_TRUE(waitUntil([&] { return form().playbackState().playbild == QStringLiteral("start"); }, 1000));
    EXPECT_EQ(form().spielstatus(), Spielstatus::nichts);
}

namespace {
// One 500 Hz tone cut in two and played as two songs: heard whole, with no gap longer than
// `gap` (a change of the playlist just before the joint drops what the server holds, and a
// moment of silence may fall there).
void expectNoGapAndNoStrayTone(const testsupport::Capture& heard, double gap = 0.005)
{
    const double start = heard.firstSound();
    // A negative value means that nothing was heard. The assertion leaves only this helper; the
    // calling test goes on.
    ASSERT_GE(start, 0);
    const auto tone = heard.slice(start, start + 2.0);
    EXPECT_LT(tone.longestQuiet(), gap);
    // Each half lasts about a second, so the two slices lie on either side of the joint and keep
    // clear of it and of the onset. A stray 440 Hz tone would fall outside the accepted 490 to 510
    // Hz.
    EXPECT_NEAR(tone.slice(0.2, 0.9).frequency(), 500, 10);
    EXPECT_NEAR(tone.slice(1.1, 1.9).frequency(), 500, 10);
}
}  // namespace

TEST_F(Transport, ASplitSongJoinsWithoutAGapAndTheSecondHalfIsShownAsItBegins)
{
    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    addSong(form(), QStringLiteral("split1.mp3"));
    addSong(form(), QStringLiteral("split2.mp3"));
    playRow(form(), 0);
    ASSERT_TRUE(waitUntil([&] { return form().songLB->currentRow() == 1; }, 3000));
    // The switch is shown as the second half begins to be heard.
    EXPECT_LT(BASS_ChannelBytes2Seconds(form().songkanal(), songPosition(form())), 0.2);
    EXPECT_EQ(form().songindex(), 1);
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("split2 [00:01]"));
    EXPECT_EQ(form().trayicon()->toolTip(), QStringLiteral("split2 [00:01]"));
    EXPECT_EQ(form().playbackState().playbild, QStringLiteral("stop"));

    ASSERT_TRUE(waitUntil([&] { return form().spielstatus() == Spielstatus::nichts; }, 3000));
    EXPECT_EQ(form().songLB->currentRow(), 1);
    // The capture is stopped only after playback has ended, so the whole second half is in the
    // recording.
    expectNoGapAndNoStrayTone(capture.stop());
}

TEST_F(Transport, RemovingTheNextRowJustBeforeTheEndPlaysTheRowAfterIt)
{
    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    // The row to be removed is a 440 Hz tone between the two 500 Hz halves, so the frequency check
    // at the end notices if it is heard in place of the second half.
    for (const char* name : {"split1.mp3", "tone.mp3", "split2.mp3"})
        addSong(form(), QString::fromLatin1(name));
    playRow(form(), 0);
    // By now the joint into row 1 has been handed to the sound server, not heard.
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelBytes2Seconds(form().songkanal(), songPosition(form())) >= 0.8; }, 2000));
    // zeilen_index picks the row to remove. Once row 1 is gone, split2.mp3 moves up from row 2 to
    // row 1, which is why the wait below looks for row 1.
    form().playlistState().zeilen_index = 1;
    form().song_aus_listen_entfernen();
    ASSERT_EQ(form().songLB->count(), 2);
    ASSERT_TRUE(waitUntil([&] { return form().songLB->currentRow() == 1; }, 2000));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("split2 [00:01]"));
    ASSERT_TRUE(waitUntil([&] { return form().spielstatus() == Spielstatus::nichts; }, 3000));
    expectNoGapAndNoStrayTone(capture.stop(), 0.020);
}

TEST_F(Transport, PreviousAndNextStepOnlyWhileASongPlays)
{
    for (const char* name : {"song_a.mp3", "tone.mp3", "song_b.mp3"})
        addSong(form(), QString::fromLatin1(name));
    // The middle row has a neighbour on both sides, so while paused it is not the end of the list
    // that stops a step.
    playRow(form(), 1);

    form().PlayBClick();  // paused
    form().vorBClick();
    form().rueckBClick();
    EXPECT_EQ(form().songLB->currentRow(), 1);
    EXPECT_EQ(form().spielstatus(), Spielstatus::nichts);

    form().PlayBClick();  // playing again
    // The row goes 1, 2, stays at 2, then 1, 0, and stays at 0: a step past either end neither
    // wraps around nor stops at an invalid row.
    form().vorBClick();
    EXPECT_EQ(form().songLB->currentRow(), 2);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("song_b [00:01]"));
    form().vorBClick();  // last row: nothing
    EXPECT_EQ(form().songLB->currentRow(), 2);
    form().rueckBClick();
    form().rueckBClick();
    EXPECT_EQ(form().songLB->currentRow(), 0);
    form().rueckBClick();  // first row: nothing
    EXPECT_EQ(form().songLB->currentRow(), 0);
    EXPECT_EQ(form().songindex(), 0);
}

TEST_F(Transport, UndecodableSongIsPassedOver)
{
    addSong(form(), QStringLiteral("text.mp3"));
    addSong(form(), QStringLiteral("song_a.mp3"));
    playRow(form(), 0);
    // A file that cannot be decoded still gets its title line, with a length of zero, and without
    // a length there is no bitrate to show.
    EXPECT_EQ(form().SongL->text(), QStringLiteral("text [00:00]"));
    EXPECT_EQ(form().bitrateL->text(), QStringLiteral(" - "));
    // The position timer's first tick (200 ms) goes on to the next song.
    int ticks = 0;
    QObject counter;
    // Qt calls slots in the order they were connected, so when the count rises the form's own
    // handler for that tick has already run.
    QObject::connect(form().trackTimer, &QTimer::timeout, &counter, [&] { ++ticks; });
    ASSERT_TRUE(waitUntil([&] { return ticks > 0; }));
    EXPECT_EQ(form().trackTimer->interval(), 200);
    EXPECT_EQ(form().songLB->currentRow(), 1);
    EXPECT_TRUE(songPlaying(form()));
}

TEST_F(Transport, MissingFileStartsNothingAndKeepsWhatPlays)
{
    addSong(form(), QStringLiteral("tone.mp3"));
    // The row is written straight into the lists, because the file must not exist. Its volume
    // entry is a number, since "x" would mark it as still being measured and hold it back for that
    // reason instead.
    form().playlistState().zeilen.anhaengen(f.dataPath(QStringLiteral("gone.mp3")), QStringLiteral("gone"));
    form().playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
    playRow(form(), 0);
    const std::uint32_t playing = form().songkanal();
    playRow(form(), 1);
    // The same channel handle shows that the first song's stream was kept, not freed and opened
    // again.
    EXPECT_EQ(form().songkanal(), playing);
    EXPECT_EQ(form().songindex(), 0);
    EXPECT_TRUE(songPlaying(form()));
    EXPECT_TRUE(f.errors.isEmpty());
}

TEST_F(Transport, SongBeingMeasuredStartsOnceItsValueIsWritten)
{
    // "x" in place of a volume marks a song whose measurement is not finished. Playing such a row
    // opens no stream and starts lauttimer, which tries again.
    addSong(form(), QStringLiteral("tone.mp3"), QStringLiteral("x"));
    playRow(form(), 0);
    EXPECT_TRUE(form().lauttimer->isActive());
    EXPECT_EQ(form().songkanal(), 0u);
    // Room for about three ticks of the 100 ms retry timer, each of which must find "x" and leave
    // the song unstarted.
    runEventsFor(300);
    EXPECT_EQ(form().songkanal(), 0u);

    // The retry timer's first tick after the value is written (100 ms) starts the song.
    form().playlist_laut_setzen(0, QStringLiteral("25"));
    int ticks = 0;
    QObject counter;
    QObject::connect(form().lauttimer, &QTimer::timeout, &counter, [&] { ++ticks; });
    ASSERT_TRUE(waitUntil([&] { return ticks > 0; }));
    EXPECT_EQ(form().lauttimer->interval(), 100);
    EXPECT_TRUE(songPlaying(form()));
    EXPECT_FALSE(form().lauttimer->isActive());
    EXPECT_EQ(form().playbackState().lautwert, 25);
}

TEST_F(Transport, LongSongLineKeepsItsEndAndTheTrayTipIsTakenFromTheCutLine)
{
    addSong(form(), QStringLiteral("tone.mp3"));
    QString name;
    for (int i = 0; i < 40; ++i)
        name += QStringLiteral("Very long name %1 ").arg(i);
    // The title line takes its name from the list item's text, so a long name needs no file of
    // that name.
    form().songLB->item(0)->setText(name);
    playRow(form(), 0);
    EXPECT_TRUE(form().playbackState().song_text.startsWith(QStringLiteral(" ..")));
    // The name ends in a blank of its own, hence the two blanks before the length.
    EXPECT_TRUE(form().playbackState().song_text.endsWith(QStringLiteral("39  [00:03]")));
    EXPECT_EQ(form().SongL->text(), form().playbackState().song_text);
    EXPECT_EQ(form().trayicon()->toolTip(), form().playbackState().song_text.left(64));
}

TEST_F(Transport, BadFilesAreMeasuredAndPassedOverWithoutHarm)
{
    const char* bad[] = {"empty.mp3", "text.mp3", "truncated.mp3", "id3_overclaim.mp3"};
    for (const char* name : bad) {
        // The list is emptied in each round so that the bad file is row 0 again and song_a.mp3 the
        // row after it.
        form().playlistState().zeilen.leeren();
        addSong(form(), QString::fromLatin1(name), QStringLiteral("x"));
        addSong(form(), QStringLiteral("song_a.mp3"));
        form().lauttest(0);
        // The measurement must have replaced "x" before the row is played; otherwise playing would
        // only start the retry timer.
        EXPECT_TRUE(waitUntil([&] { return form().playlist().laut(0) != QLatin1String("x"); })) << name;
        // A failed measurement leaves the row in the list.
        EXPECT_EQ(form().playlist().count(), 2) << name;
        playRow(form(), 0);
        EXPECT_TRUE(waitUntil([&] { return form().songLB->currentRow() == 1 && songPlaying(form()); })) << name;
    }
    EXPECT_TRUE(f.errors.isEmpty());
}
