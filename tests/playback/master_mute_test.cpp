// The master mute on the sound server's default sink, driven as the play hot key drives it:
// a double press sets stumm before the double-press window closes.
#include "playback_helpers.h"
#include "sink_capture.h"

#include "error.h"

#include <QRegularExpression>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

using testsupport::defaultSinkMuted;
using testsupport::setDefaultSinkMuted;

namespace {
class MasterMute : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(setDefaultSinkMuted(true));
        f.start();  // unmutes
        ASSERT_EQ(defaultSinkMuted(), false);
        addSong(form(), QStringLiteral("steps.mp3"));
        addSong(form(), QStringLiteral("tone.mp3"));
        playRow(form(), 0);
    }
    void TearDown() override { setDefaultSinkMuted(false); }
    // The play hot key's double-press window closes: the Play button is pressed.
    void pressPlay(bool doublePress)
    {
        form().playbackState().stumm = doublePress;
        form().mute_timer->start();
        ASSERT_TRUE(waitUntil([&] { return !form().mute_timer->isActive(); }, 1000));
    }
    TForm1& form() { return f.form(); }
    FormFixture f;
};

// Runs the environment without a reachable sound server for the life of the object.
class NoSoundServer {
public:
    NoSoundServer() : saved_(qgetenv("PULSE_SERVER")) { qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native"); }
    ~NoSoundServer() { qputenv("PULSE_SERVER", saved_); }

private:
    QByteArray saved_;
};

const QRegularExpression kMuteFailure(QStringLiteral("^SetMasterMuteValue failure, multimedia system error #[1-9][0-9]*$"));
}  // namespace

TEST_F(MasterMute, DoublePressMutesAndPausesSinglePressUnmutesAndResumes)
{
    pressPlay(true);
    EXPECT_EQ(defaultSinkMuted(), true);
    EXPECT_EQ(form().spielstatus(), Spielstatus::nichts);
    EXPECT_FALSE(songPlaying(form()));

    pressPlay(false);
    EXPECT_EQ(defaultSinkMuted(), false);
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);
    EXPECT_TRUE(songPlaying(form()));
}

TEST_F(MasterMute, DoublePressWhilePausedResumesMuted)
{
    pressPlay(false);  // pause
    pressPlay(true);
    EXPECT_EQ(defaultSinkMuted(), true);
    EXPECT_TRUE(songPlaying(form()));
}

TEST_F(MasterMute, ChoosingAnotherSongUnmutes)
{
    pressPlay(true);
    ASSERT_EQ(defaultSinkMuted(), true);
    playRow(form(), 1);
    EXPECT_EQ(defaultSinkMuted(), false);
    EXPECT_TRUE(songPlaying(form()));
}

TEST_F(MasterMute, ClosingKeepsTheHotKeysMuteAndLiftsAnyOther)
{
    pressPlay(true);
    form().FormCloseQuery();
    EXPECT_EQ(defaultSinkMuted(), true);

    FormFixture second;
    second.start();
    second->playbackState().stumm = false;
    ASSERT_TRUE(setDefaultSinkMuted(true));
    second->FormCloseQuery();
    EXPECT_EQ(defaultSinkMuted(), false);
}

TEST(MasterMuteWithoutServer, FailureRaisesTheMessageWithTheServersErrorNumber)
{
    FormFixture f;
    NoSoundServer noServer;
    try {
        f->SetMasterMuteValue(false);
        ADD_FAILURE() << "no error raised";
    } catch (const PlayerError& e) {
        EXPECT_TRUE(kMuteFailure.match(e.text()).hasMatch()) << e.text().toStdString();
    }

    f.start();  // the start-up shows the failures and goes on without sound
    ASSERT_EQ(f.errors.size(), 2);
    EXPECT_TRUE(kMuteFailure.match(f.errors.first()).hasMatch()) << f.errors.first().toStdString();
    EXPECT_EQ(f.errors.at(1), QStringLiteral("Error initializing audio"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("MP3-PLAYER"));
    EXPECT_EQ(f->playbackState().start_lautstaerke, -1);
    EXPECT_EQ(f->volumeTB->value(), 20);
    EXPECT_EQ(f->playbackState().lautstaerke, 20);

    // A song started now waits for a server, without a further message.
    addSong(f.form(), QStringLiteral("tone.mp3"));
    f->songLB->setCurrentRow(0);
    f.errors.clear();
    guarded([&] { f->playsong(); });
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    EXPECT_NE(f->songkanal(), 0u);
    EXPECT_TRUE(f->tonausgabe_fehlt());
    EXPECT_EQ(BASS_ChannelGetPosition(f->songkanal()), 0u);
}
