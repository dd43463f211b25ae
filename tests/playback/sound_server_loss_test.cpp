// The player with its sound server killed and started again, or not there at the start: the
// title line says so, the media control does not say "Playing", and what played sounds again
// once the server is back. Each test runs a sound server of its own, as it kills it.
#include "playback_helpers.h"

#include "icecast_source.h"
#include "private_pulse.h"
#include "shell/mpris_view.h"
#include "sink_capture.h"
#include "tone_purity.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

using testsupport::IcecastSource;
using testsupport::PrivatePulse;
using testsupport::PulseServerOfProcess;
using testsupport::SinkCapture;
using testsupport::SourceFormat;

namespace {

const QString kNote = QStringLiteral("Tonausgabe getrennt – verbinde..");
constexpr double kStationToneHz = 1000;  // one frame lost or doubled moves its phase by 0.14
const char* const kStationTone = "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=44100";
// The largest step between neighbouring samples of the tone itself.
const double kStationToneStep = 2 * M_PI * kStationToneHz / 44100 * 0.5 * 32768;

QString mprisStatus(const TForm1& form) { return MprisView(form).snapshot().playbackStatus; }

class SoundServerLoss : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pulse.start()) << "pulseaudio did not start"; }
    // The server comes back; the capture listens from then on.
    void serverBack()
    {
        ASSERT_TRUE(pulse.start());
        back.start();
        ASSERT_TRUE(capture.start());
        captureStartedMs = back.elapsed();
    }
    // Milliseconds from the server's return until sound was heard (a third of a second of it
    // captured); -1 for none within 8 s.
    qint64 heardAfterReturn()
    {
        const bool heard = waitUntil(
            [&] {
                const auto c = capture.snapshot();
                return c.firstSound() >= 0 && c.seconds() > c.firstSound() + 0.3;
            },
            8000);
        return heard ? captureStartedMs + qint64(capture.snapshot().firstSound() * 1000) : -1;
    }

    PrivatePulse pulse;
    PulseServerOfProcess use{pulse};
    SinkCapture capture;
    QElapsedTimer back;
    qint64 captureStartedMs = 0;
};

}  // namespace

TEST_F(SoundServerLoss, ASongHoldsAndGoesOnWhenTheServerIsBack)
{
    FormFixture f;
    f.start();
    ASSERT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    addSong(f.form(), QStringLiteral("sweep.mp3"));
    addSong(f.form(), QStringLiteral("tone.mp3"));
    playRow(f.form(), 0);
    ASSERT_TRUE(waitUntil([&] { return songPosition(f.form()) > 2 * 44100 * 4; }, 5000));
    const QString songLine = f->SongL->text();
    const std::uint32_t song = f->songkanal();

    pulse.kill();
    ASSERT_TRUE(waitUntil([&] { return f->SongL->text() == kNote; }, 1000)) << f->SongL->text().toStdString();
    const double cutAt = BASS_ChannelBytes2Seconds(song, songPosition(f.form()));
    EXPECT_TRUE(f->tonausgabe_fehlt());
    EXPECT_EQ(mprisStatus(f.form()), QStringLiteral("Paused"));
    // The song waits where it was cut: it does not pass on to the next one.
    runEventsFor(600);
    EXPECT_EQ(f->songkanal(), song);
    EXPECT_EQ(f->songLB->currentRow(), 0);
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();

    serverBack();
    EXPECT_TRUE(waitUntil([&] { return !f->tonausgabe_fehlt(); }, 5000));
    const qint64 heard = heardAfterReturn();
    ASSERT_GE(heard, 0) << "no sound after the server came back";
    EXPECT_LT(heard, 5000);
    EXPECT_EQ(f->SongL->text(), songLine);
    EXPECT_EQ(mprisStatus(f.form()), QStringLiteral("Playing"));
    EXPECT_EQ(f->songkanal(), song);
    // The sweep rises 100 Hz a second from 200 Hz: its first pitch heard tells where it went on.
    const auto c = capture.snapshot();
    const double first = c.firstSound();
    const double wentOnAt = (c.slice(first + 0.05, first + 0.25).frequency() - 200.0) / 100.0 - 0.15;
    EXPECT_NEAR(wentOnAt, cutAt, 0.5);
}

TEST_F(SoundServerLoss, AStationIsConnectedAnewWhenTheServerIsBack)
{
    ASSERT_TRUE(IcecastSource::available()) << "test services not running (tests/services.sh)";
    // A tone made as it is sent: a looped file would bring its own quiet moment at each joint.
    IcecastSource source(kStationTone, {}, SourceFormat::generated({"-c:a", "libmp3lame", "-b:a", "128k"}, "mp3", "audio/mpeg", ""));
    ASSERT_TRUE(source.start()) << source.error();
    FormFixture f;
    QFile stations(f.dataPath(QStringLiteral("mp3.snd")));
    ASSERT_TRUE(stations.open(QIODevice::WriteOnly));
    stations.write("Test FM\r\n" + QByteArray::fromStdString(source.url()) + "\r\n");
    stations.close();
    f.start();
    f->radiosenderLB->setCurrentRow(0);
    f->dasRadioBClick();
    ASSERT_TRUE(waitUntil([&] { return BASS_ChannelIsActive(f->radiokanal()) == BASS_ACTIVE_PLAYING; }, 15000));
    const std::uint32_t before = f->radiokanal();

    pulse.kill();
    ASSERT_TRUE(waitUntil([&] { return f->SongL->text() == kNote; }, 1000)) << f->SongL->text().toStdString();
    EXPECT_EQ(mprisStatus(f.form()), QStringLiteral("Stopped"));
    // The watchdog waits for the server: no reconnection attempts are counted meanwhile.
    runEventsFor(3500);
    EXPECT_FALSE(f->radioState().verbindungsproblem);
    EXPECT_EQ(f->bitrateL->text(), QStringLiteral("- "));
    EXPECT_TRUE(f->radioT->isActive());

    serverBack();
    const qint64 heard = heardAfterReturn();
    ASSERT_GE(heard, 0) << "no sound after the server came back";
    EXPECT_LT(heard, 5000);
    EXPECT_NE(f->radiokanal(), before);
    EXPECT_EQ(BASS_ChannelIsActive(f->radiokanal()), BASS_ACTIVE_PLAYING);
    EXPECT_NE(f->SongL->text(), kNote);
    EXPECT_EQ(mprisStatus(f.form()), QStringLiteral("Playing"));
    // Its first second back: no quiet moment, no frame lost or doubled, no click. The phase
    // is followed once the decoder, started inside the stream, has settled (a few ms).
    ASSERT_TRUE(waitUntil([&] { const auto c = capture.snapshot(); return c.seconds() > c.firstSound() + 1.05; }, 5000));
    const auto c = capture.snapshot();
    const auto firstSecond = c.slice(c.firstSound(), c.firstSound() + 1.0);
    EXPECT_LT(firstSecond.longestQuiet(), 0.002);
    EXPECT_LT(testsupport::largestPhaseStep(c.slice(c.firstSound() + 0.03, c.firstSound() + 1.0), 0, kStationToneHz), 0.05);
    EXPECT_LE(testsupport::largestStep(firstSecond, 0), kStationToneStep + 60);
    EXPECT_NEAR(firstSecond.frequency(), kStationToneHz, 2);
    f->FormCloseQuery();
}

TEST_F(SoundServerLoss, AStartWithoutServerPlaysTheSongOnceOneComes)
{
    pulse.kill();  // its socket file stays behind, as after a crash
    FormFixture f({fixturePath(QStringLiteral("sweep.mp3"))});
    // The volume as the settings keep it: without a server the engine's is not known.
    QFile settings(f.dataPath(QStringLiteral("mp3.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("\r\n\r\n100\r\n");
    settings.close();
    QElapsedTimer starting;
    starting.start();
    f.start();
    EXPECT_LT(starting.elapsed(), 2000);
    EXPECT_EQ(f.errors.count(QStringLiteral("Error initializing audio")), 1) << f.errors.join(u'\n').toStdString();
    const qsizetype shown = f.errors.size();
    EXPECT_EQ(f->spielstatus(), Spielstatus::song);
    EXPECT_EQ(mprisStatus(f.form()), QStringLiteral("Paused"));

    serverBack();
    const qint64 heard = heardAfterReturn();
    ASSERT_GE(heard, 0) << "no sound after the server came";
    EXPECT_LT(heard, 5000);
    EXPECT_FALSE(f->tonausgabe_fehlt());
    EXPECT_EQ(mprisStatus(f.form()), QStringLiteral("Playing"));
    EXPECT_EQ(f.errors.size(), shown) << f.errors.join(u'\n').toStdString();
    EXPECT_NEAR(capture.snapshot().tail(0.3).frequency(), 200 + 100 * BASS_ChannelBytes2Seconds(f->songkanal(), songPosition(f.form())), 60);
}
