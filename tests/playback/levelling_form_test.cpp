// Loudness measurement of playlist songs, the volume slider and the output volume, with the
// real engine.
#include "playback_helpers.h"

#include "child_process.h"
#include "error.h"
#include "wait.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QSlider>
#include <gtest/gtest.h>

namespace {
class Levelling : public ::testing::Test {
protected:
    void SetUp() override { f.start(); }
    TForm1& form() { return f.form(); }
    // Measures a row and waits for its value (or for the row to go).
    bool measure(int row)
    {
        const QString path = form().playlist().pfad(row);
        form().lauttest(row);
        return waitUntil([&] {
            const int now = form().playlist().zeile_von(path);
            return now < 0 || form().playlist().laut(now) != QLatin1String("x");
        });
    }
    FormFixture f;
};
}  // namespace

namespace {
// The measure over a whole file decoded by another decoder (mpg123, mono, float): for a steady
// tone every stretch of the file gives about this value.
double wholeFileValue(const QString& fixture)
{
    const std::string pcm = testsupport::runProcess(
        {"mpg123", "-q", "-m", "-e", "f32", "-s", fixturePath(fixture).toStdString()});
    // Bytes of an incomplete last sample are dropped by the division.
    std::vector<float> samples(pcm.size() / sizeof(float));
    std::memcpy(samples.data(), pcm.data(), samples.size() * sizeof(float));
    double sum = 0;
    long count = 0;
    for (float x : samples)
        if (std::fabs(x) > 0.2) {
            sum += std::fabs(x);
            ++count;
        }
    // The extra one in the divisor keeps a file with no loud sample at 0 instead of dividing by
    // zero. Four samples at full strength give 100 * 4 / 5 = 80.
    return 100 * sum / double(count + 1);
}
}  // namespace

TEST_F(Levelling, MeasuredValueIsTheMeanStrengthOfTheLoudSamples)
{
    for (const char* name : {"tone.mp3", "steps.mp3", "quiet.mp3"}) {
        const QString fixture = QString::fromLatin1(name);
        const double expected = wholeFileValue(fixture);
        addSong(form(), fixture, QStringLiteral("x"));
        const int row = form().songLB->count() - 1;
        ASSERT_TRUE(measure(row));
        EXPECT_NEAR(strToInt(form().playlist().lautwerte().at(row)), expected, 2) << name;
    }
    // Amplitudes 0.5, 0.8 and 0.1 of full scale: values near 38 and 56, and 0 for the quiet
    // tone with no sample above 0.2.
    EXPECT_EQ(form().playlist().lautwerte().at(2), QStringLiteral("0"));
}

TEST_F(Levelling, OnlyRowsMarkedXAreMeasured)
{
    addSong(form(), QStringLiteral("tone.mp3"), QStringLiteral("30"));
    ASSERT_TRUE(measure(0));
    EXPECT_EQ(form().playlist().lautwerte().at(0), QStringLiteral("30"));
}

TEST_F(Levelling, SongThatCannotBeOpenedIsTakenOutAndThePlaylistStays)
{
    addSong(form(), QStringLiteral("tone.mp3"), QStringLiteral("41"));
    form().playlistState().zeilen.anhaengen(f.dataPath(QStringLiteral("gone.mp3")), QStringLiteral("gone"));
    form().playlistState().zeilen.laut_anhaengen(QStringLiteral("x"));
    addSong(form(), QStringLiteral("song_a.mp3"), QStringLiteral("38"));

    ASSERT_TRUE(measure(1));
    ASSERT_EQ(form().songLB->count(), 2);
    EXPECT_EQ(form().playlist().pfade(), QStringList({fixturePath(QStringLiteral("tone.mp3")), fixturePath(QStringLiteral("song_a.mp3"))}));
    EXPECT_EQ(form().playlist().lautwerte(), QStringList({QStringLiteral("41"), QStringLiteral("38")}));
    EXPECT_EQ(form().songLB->item(1)->text(), QStringLiteral("song_a"));
    EXPECT_TRUE(f.errors.isEmpty());
}

// Adding a song with levelling on returns before it is measured: its file is opened and
// decoded beside the window's thread, and the value finds the song's row wherever it is by then.
TEST_F(Levelling, SongsAreMeasuredBesideTheWindowAndTheirValuesFindTheirRows)
{
    form().playbackState().spielstatus = Spielstatus::song;  // added songs only join the list
    form().lautanpassenCB->setChecked(true);
    const QString tone = fixturePath(QStringLiteral("tone.mp3"));
    const QString quiet = fixturePath(QStringLiteral("quiet.mp3"));
    form().neuen_song_eintragen(tone);
    form().neuen_song_eintragen(quiet);
    EXPECT_EQ(form().playlist().lautwerte(), QStringList({QStringLiteral("x"), QStringLiteral("x")}));
    ASSERT_TRUE(form().playlistState().zeilen.verschieben(0, 1));
    ASSERT_TRUE(waitUntil([&] { return !form().playlist().lautwerte().contains(QStringLiteral("x")); }));
    EXPECT_EQ(form().playlist().pfade(), QStringList({quiet, tone}));
    EXPECT_EQ(form().playlist().laut(0), QStringLiteral("0"));
    EXPECT_NEAR(strToInt(form().playlist().laut(1)), wholeFileValue(QStringLiteral("tone.mp3")), 2);
}

// An idle player starts the first of several songs dropped at once as soon as it is
// measured; the others join the list behind it.
TEST_F(Levelling, AnIdlePlayerStartsTheFirstOfSeveralSongsOnceItIsMeasured)
{
    form().lautanpassenCB->setChecked(true);
    const QStringList songs{fixturePath(QStringLiteral("tone.mp3")), fixturePath(QStringLiteral("steps.mp3")),
                            fixturePath(QStringLiteral("quiet.mp3"))};
    form().DropFileTarget1Drop(songs);
    ASSERT_TRUE(f.takenIn());
    ASSERT_TRUE(waitUntil([&] {
        return songPlaying(form()) && !form().playlist().lautwerte().contains(QStringLiteral("x"));
    }));
    EXPECT_EQ(form().playlist().pfade(), songs);
    EXPECT_EQ(form().songindex(), 0);
    EXPECT_EQ(form().songLB->currentRow(), 0);
    EXPECT_EQ(form().playbackState().lautwert, strToInt(form().playlist().laut(0)));
    EXPECT_FALSE(form().lauttimer->isActive());
}

// A window that closes with songs still to be measured measures no more of them.
TEST_F(Levelling, AClosingWindowDropsTheMeasurementsStillToCome)
{
    constexpr int kSongs = 200;
    form().playbackState().spielstatus = Spielstatus::song;
    form().lautanpassenCB->setChecked(true);
    QTemporaryDir folder;
    for (int i = 0; i < kSongs; ++i) {
        const QString link = folder.filePath(QStringLiteral("%1.mp3").arg(i));
        ASSERT_TRUE(QFile::link(fixturePath(QStringLiteral("tone.mp3")), link));
        form().neuen_song_eintragen(link);
    }
    form().close();
    runEventsFor(200);
    EXPECT_EQ(form().playlist().count(), kSongs);
    EXPECT_GT(form().playlist().lautwerte().count(QStringLiteral("x")), kSongs / 2);
}

// The volume is one and a half times the slider minus one and a half times the loudness, each
// rounded half to even. Slider 60 and loudness 31 give 90 and 46.5, rounded to 46, so 44.
TEST_F(Levelling, SongStartSetsTheOutputVolumeFromSliderAndLoudness)
{
    form().volumeTB->setValue(60);
    addSong(form(), QStringLiteral("tone.mp3"), QStringLiteral("31"));
    playRow(form(), 0);
    EXPECT_EQ(BASS_GetVolume(), 44);  // 90 - 46

    form().volumeTB->setValue(80);    // while playing: at once
    EXPECT_EQ(form().playbackState().lautstaerke, 80);
    EXPECT_EQ(BASS_GetVolume(), 74);  // 120 - 46

    form().PlayBClick();              // paused: the slider waits for the next start
    form().volumeTB->setValue(40);
    EXPECT_EQ(form().playbackState().lautstaerke, 40);
    EXPECT_EQ(BASS_GetVolume(), 74);
    form().PlayBClick();
    EXPECT_EQ(BASS_GetVolume(), 14);  // 60 - 46
}

// The two ends behave differently. Quieter from 21 is cut to the lower limit 20, while louder from
// 99 stays at 99, because a full step would pass 100; from 98 the step fits exactly.
TEST_F(Levelling, QuieterAndLouderMoveTheSliderTwoStepsWithinItsRange)
{
    struct Case {
        int from;
        bool louder;
        int to;
    } cases[] = {
        {50, false, 48}, {50, true, 52}, {21, false, 20}, {20, false, 20},
        {99, true, 99},  {98, true, 100}, {100, true, 100}, {100, false, 98},
    };
    for (const Case& c : cases) {
        form().volumeTB->setValue(c.from);
        c.louder ? form().lautermachen() : form().leisermachen();
        EXPECT_EQ(form().volumeTB->value(), c.to) << c.from << (c.louder ? " louder" : " quieter");
        // The stored volume has to follow the slider, even when the step changes nothing.
        EXPECT_EQ(form().playbackState().lautstaerke, c.to);
    }
}
