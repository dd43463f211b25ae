// Seeking with the position slider and schluss mode, with the real engine.
#include "playback_helpers.h"
#include "sink_capture.h"

#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using testsupport::SinkCapture;

namespace {
class Seeking : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.start();
        addSong(form(), QStringLiteral("steps.mp3"));  // 20 s
        addSong(form(), QStringLiteral("tone.mp3"));   // 3 s
    }
    TForm1& form() { return f.form(); }
    // One thousandth of the song, in decoded bytes.
    double thousandth() { return double(f.form().songlaenge()) / 1000; }
    FormFixture f;
};
}  // namespace

TEST_F(Seeking, PositionTimerMovesTheSlider)
{
    playRow(form(), 0);
    ASSERT_GT(form().songlaenge(), 0u);
    EXPECT_TRUE(waitUntil([&] { return form().posTB->value() >= 20; }));  // 0.4 s of 20 s
}

// Hidden into the tray or minimised, the window's slider is left where it is by the tick;
// shown again, it stands where the song is at once. The song's end still steps on meanwhile.
TEST_F(Seeking, TheTickLeavesTheSliderOfAWindowNotSeenAndItsReturnBringsItUp)
{
    addSong(form(), QStringLiteral("steps.mp3"));
    form().show();
    playRow(form(), 0);
    ASSERT_TRUE(waitUntil([&] { return form().posTB->value() >= 10; }));
    const auto where = [&] { return double(songPosition(form())) / thousandth(); };
    struct Way {
        const char* name;
        std::function<void()> away, back;
    };
    const Way ways[] = {
        {"tray", [&] { form().TaskbarLClick(); }, [&] { form().fenster_zeigen(); }},
        {"minimised", [&] { form().showMinimized(); }, [&] { form().showNormal(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        int moves = 0;
        const auto counting = QObject::connect(form().posTB, &QSlider::valueChanged, [&] { ++moves; });
        way.away();
        const double from = where();
        ASSERT_TRUE(waitUntil([&] { return where() > from + 60; }));  // 1.2 s: six ticks
        EXPECT_EQ(moves, 0);
        QObject::disconnect(counting);
        way.back();
        EXPECT_NEAR(form().posTB->value(), where(), 10);
    }

    form().TaskbarLClick();
    playRow(form(), 1);  // 3 s, then the third row
    EXPECT_TRUE(waitUntil([&] { return form().songindex() == 2 && songPlaying(form()); }, 10000));
    form().fenster_zeigen();
    EXPECT_NEAR(form().posTB->value(), where(), 10);
}

TEST_F(Seeking, MovingTheSliderWhilePausedMovesThePausedSong)
{
    playRow(form(), 0);
    form().PlayBClick();  // pause
    form().posTBMouseDown();
    form().posTB->setValue(500);
    form().posTBMouseUp();
    EXPECT_FALSE(form().playbackState().schieben);
    EXPECT_FALSE(songPlaying(form()));
    EXPECT_NEAR(double(songPosition(form())), 500 * thousandth(), thousandth());
    runEventsFor(300);
    EXPECT_FALSE(songPlaying(form()));
}

// Keys on the focused slider move the song as a drag does: playing goes on from the new
// place, paused stays paused, and the next tick leaves the handle where the key put it.
TEST_F(Seeking, KeysOnTheSliderMoveTheSong)
{
    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    playRow(form(), 0);
    QSlider* slider = form().posTB;
    slider->setFocus();
    auto press = [slider](Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(slider, key);
    };
    // Measured once the last 0.3 s lie wholly after the onset, whose silence skews the count.
    ASSERT_TRUE(waitUntil([&] {
        const auto heard = capture.snapshot();
        return heard.firstSound() >= 0 && heard.seconds() - heard.firstSound() > 0.4;
    }));
    EXPECT_NEAR(capture.snapshot().tail(0.3).frequency(), 330, 330 * 0.03);

    // An arrow key moves a hundredth of the song, a Page key a twentieth.
    press(Qt::Key_Home);
    press(Qt::Key_PageUp, 11);  // 11 s of 20 s: the second tone
    press(Qt::Key_Right);
    EXPECT_EQ(slider->value(), 560);
    EXPECT_NEAR(double(songPosition(form())), 560 * thousandth(), 2 * thousandth());
    EXPECT_TRUE(songPlaying(form()));
    EXPECT_FALSE(form().playbackState().schieben);
    runEventsFor(600);
    EXPECT_GE(slider->value(), 560);
    EXPECT_NEAR(capture.snapshot().tail(0.3).frequency(), 660, 660 * 0.03);

    form().PlayBClick();  // pause
    press(Qt::Key_Home);
    press(Qt::Key_PageUp, 5);
    press(Qt::Key_Left, 5);  // 200: 4 s, the first tone
    EXPECT_FALSE(songPlaying(form()));
    EXPECT_NEAR(double(songPosition(form())), 200 * thousandth(), 2 * thousandth());
    runEventsFor(400);
    EXPECT_FALSE(songPlaying(form()));
    EXPECT_EQ(slider->value(), 200);
    form().PlayBClick();  // resume from there
    runEventsFor(600);
    EXPECT_NEAR(capture.snapshot().tail(0.3).frequency(), 330, 330 * 0.03);

    // End: the song is over and the next one (440 Hz) plays.
    press(Qt::Key_End);
    EXPECT_TRUE(waitUntil([&] { return form().songindex() == 1; }, 3000));
    runEventsFor(600);
    EXPECT_NEAR(capture.snapshot().tail(0.3).frequency(), 440, 440 * 0.03);
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
}

TEST_F(Seeking, HoldingTheSliderWhilePlayingSeeksAndReleasingPlaysOn)
{
    playRow(form(), 0);
    form().posTBMouseDown();
    EXPECT_FALSE(songPlaying(form()));
    form().posTB->setValue(250);
    runEventsFor(300);  // the timer leaves a held slider alone
    EXPECT_EQ(form().posTB->value(), 250);
    form().posTBMouseUp();
    EXPECT_TRUE(songPlaying(form()));
    EXPECT_TRUE(waitUntil([&] { return form().posTB->value() > 250; }));
}

TEST_F(Seeking, SchlussModePlaysTheLastFifteenSecondsAndAKeyReleaseReturns)
{
    playRow(form(), 0);
    ASSERT_TRUE(waitUntil([&] { return form().posTB->value() >= 20; }));

    form().schlussspielen();
    const int saved = form().playbackState().schluss_merkposition;
    EXPECT_GE(saved, 20);
    EXPECT_EQ(form().spielstatus(), Spielstatus::schluss);
    // 15 s before the end of 20 s: a quarter of the song.
    EXPECT_NEAR(double(form().playbackState().schluss_start), 250 * thousandth(), 1);
    EXPECT_EQ(form().playbackState().schluss_laenge, form().songlaenge() - form().playbackState().schluss_start);
    EXPECT_NEAR(double(songPosition(form())), double(form().playbackState().schluss_start), 5 * thousandth());
    // The slider runs over the final span, from 0.
    EXPECT_TRUE(waitUntil([&] { return form().posTB->value() < 50; }, 1000));
    EXPECT_TRUE(songPlaying(form()));

    form().schluss_loslassen();
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);
    EXPECT_FALSE(form().playbackState().schieben);
    EXPECT_EQ(form().posTB->value(), saved);
    EXPECT_NEAR(double(songPosition(form())), saved * thousandth(), 3 * thousandth());
    EXPECT_TRUE(songPlaying(form()));
}

TEST_F(Seeking, SchlussModeOnASongShorterThanFifteenSecondsStartsAtItsBeginning)
{
    playRow(form(), 1);
    ASSERT_TRUE(waitUntil([&] { return songPosition(form()) > 44100; }));
    form().schlussspielen();
    EXPECT_EQ(form().playbackState().schluss_start, 0u);
    EXPECT_EQ(form().playbackState().schluss_laenge, form().songlaenge());
    EXPECT_LT(songPosition(form()), std::uint64_t{44100});
}

TEST_F(Seeking, ReleaseWhereTheSliderAlreadyStandsStillReturns)
{
    playRow(form(), 0);
    form().schlussspielen();
    ASSERT_EQ(form().playbackState().schluss_merkposition, 0);
    form().playbackState().schieben = true;  // hold the slider at 0 of the final span
    form().posTB->setValue(0);
    form().schluss_loslassen();
    EXPECT_LT(songPosition(form()), std::uint64_t(20 * thousandth()));
}

TEST_F(Seeking, SongOfLengthZeroLeavesTheSliderAtZero)
{
    // A stream that plays while its decoded length is unknown (0): no division by it.
    playRow(form(), 1);
    form().playbackState().songlaenge = 0;
    form().playbackState().songdauer = 0;
    form().posTB->setValue(300);
    form().trackTimerTimer();
    EXPECT_EQ(form().posTB->value(), 0);

    form().schlussspielen();
    EXPECT_EQ(form().playbackState().schluss_start, 0u);
    EXPECT_EQ(form().playbackState().schluss_laenge, 0u);
    form().posTB->setValue(300);
    form().trackTimerTimer();
    EXPECT_EQ(form().posTB->value(), 0);

    form().posTBMouseDown();
    form().posTB->setValue(700);
    form().posTBMouseUp();
    EXPECT_LT(songPosition(form()), std::uint64_t{44100});
}
