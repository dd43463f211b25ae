// Seeking with the position slider and schluss mode, with the real engine.
#include "playback_helpers.h"

#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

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
    double thousandth() { return double(f.form().songlaenge) / 1000; }
    FormFixture f;
};
}  // namespace

TEST_F(Seeking, PositionTimerMovesTheSlider)
{
    playRow(form(), 0);
    ASSERT_GT(form().songlaenge, 0u);
    EXPECT_TRUE(waitUntil([&] { return form().posTB->value() >= 20; }));  // 0.4 s of 20 s
}

TEST_F(Seeking, MovingTheSliderWhilePausedMovesThePausedSong)
{
    playRow(form(), 0);
    form().PlayBClick();  // pause
    form().posTBMouseDown();
    form().posTB->setValue(500);
    form().posTBMouseUp();
    EXPECT_FALSE(form().schieben);
    EXPECT_FALSE(songPlaying(form()));
    EXPECT_NEAR(double(songPosition(form())), 500 * thousandth(), thousandth());
    runEventsFor(300);
    EXPECT_FALSE(songPlaying(form()));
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
    const int saved = form().schluss_merkposition;
    EXPECT_GE(saved, 20);
    EXPECT_EQ(form().spielstatus, 3);
    // 15 s before the end of 20 s: a quarter of the song.
    EXPECT_NEAR(double(form().schluss_start), 250 * thousandth(), 1);
    EXPECT_EQ(form().schluss_laenge, form().songlaenge - form().schluss_start);
    EXPECT_NEAR(double(songPosition(form())), double(form().schluss_start), 5 * thousandth());
    // The slider runs over the final span, from 0.
    EXPECT_TRUE(waitUntil([&] { return form().posTB->value() < 50; }, 1000));
    EXPECT_TRUE(songPlaying(form()));

    form().schluss_loslassen();
    EXPECT_EQ(form().spielstatus, 0);
    EXPECT_FALSE(form().schieben);
    EXPECT_EQ(form().posTB->value(), saved);
    EXPECT_NEAR(double(songPosition(form())), saved * thousandth(), 3 * thousandth());
    EXPECT_TRUE(songPlaying(form()));
}

TEST_F(Seeking, SchlussModeOnASongShorterThanFifteenSecondsStartsAtItsBeginning)
{
    playRow(form(), 1);
    ASSERT_TRUE(waitUntil([&] { return songPosition(form()) > 44100; }));
    form().schlussspielen();
    EXPECT_EQ(form().schluss_start, 0u);
    EXPECT_EQ(form().schluss_laenge, form().songlaenge);
    EXPECT_LT(songPosition(form()), std::uint64_t{44100});
}

TEST_F(Seeking, ReleaseWhereTheSliderAlreadyStandsStillReturns)
{
    playRow(form(), 0);
    form().schlussspielen();
    ASSERT_EQ(form().schluss_merkposition, 0);
    form().schieben = true;  // hold the slider at 0 of the final span
    form().posTB->setValue(0);
    form().schluss_loslassen();
    EXPECT_LT(songPosition(form()), std::uint64_t(20 * thousandth()));
}

TEST_F(Seeking, SongOfLengthZeroLeavesTheSliderAtZero)
{
    // A stream that plays while its decoded length is unknown (0): no division by it.
    playRow(form(), 1);
    form().songlaenge = 0;
    form().songdauer = 0;
    form().posTB->setValue(300);
    form().trackTimerTimer();
    EXPECT_EQ(form().posTB->value(), 0);

    form().schlussspielen();
    EXPECT_EQ(form().schluss_start, 0u);
    EXPECT_EQ(form().schluss_laenge, 0u);
    form().posTB->setValue(300);
    form().trackTimerTimer();
    EXPECT_EQ(form().posTB->value(), 0);

    form().posTBMouseDown();
    form().posTB->setValue(700);
    form().posTBMouseUp();
    EXPECT_LT(songPosition(form()), std::uint64_t{44100});
}
