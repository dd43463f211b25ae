// The start-up sequence and the shut-down.
#include "playback_helpers.h"

#include "radio/radio_state.h"
#include "state/engine_start.h"

#include <algorithm>
#include <functional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A sound server that takes connections and never answers: a listening socket that no one
// reads, named by PULSE_SERVER while it lives.
class SilentSoundServer {
public:
    SilentSoundServer() : saved_(qgetenv("PULSE_SERVER"))
    {
        const QByteArray path = QFile::encodeName(dir_.path()) + "/native";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy_n(path.constData(), std::min<qsizetype>(path.size(), sizeof address.sun_path - 1), address.sun_path);
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        listening_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 64) == 0;
        qputenv("PULSE_SERVER", "unix:" + path);
    }
    ~SilentSoundServer()
    {
        qputenv("PULSE_SERVER", saved_);
        if (fd_ >= 0)
            close(fd_);
    }
    bool listening() const { return listening_; }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
    int fd_ = -1;
    bool listening_ = false;
};
}  // namespace

// Starts the form, closes it with FormCloseQuery, and reads back its state, its window texts and
// the engine's volume. The volume outlives a fixture: what one leaves behind is what the next
// finds in start_lautstaerke. The tests use this by starting a further fixture after the first
// one's closing to see whether the engine was let go and its volume put back.
TEST(StartUp, SetsTheStateAndTheWindowUp)
{
    FormFixture f({QStringLiteral("/music/a.b/Song.Mp3"), QStringLiteral("ignored")});
    f.start();
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    EXPECT_EQ(f->verL->text(), QStringLiteral("MP3  ZK V5.4.1"));
    EXPECT_EQ(f->programmversion(), QStringLiteral("5.4.1"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("MP3-PLAYER"));
    EXPECT_EQ(f->spielstatus(), Spielstatus::nichts);
    EXPECT_FALSE(f->radiomodus());
    EXPECT_TRUE(f->SongL->text().isEmpty());
    EXPECT_EQ(f->bitrateL->text(), QStringLiteral(" - "));
    EXPECT_EQ(f->shellState().parameter, QStringLiteral("/music/a.b/Song.Mp3"));
    EXPECT_EQ(f->shellState().parameter_endung, QStringLiteral(".MP3"));
    EXPECT_EQ(f->programm_ordner, f.folder());
    EXPECT_EQ(f->playlistState().playlist_ordner, f.folder());
    EXPECT_EQ(f->FileList1->columnWidth(0), 300);
    EXPECT_EQ(f->playbackState().lautstaerke, f->volumeTB->value());
    EXPECT_EQ(f->playbackState().playbild, QStringLiteral("start"));
    EXPECT_TRUE(f->shellState().einstellungen_gelesen);
}

TEST(StartUp, ExtensionOfTheArgumentsFileName)
{
    // The ending is taken from the file name alone, in capitals and with its dot: the dot in
    // "/a.b/folder" gives nothing, while "/a/.m3u" is all ending and gives ".M3U".
    struct Case {
        const char* argument;
        const char* endung;
    } cases[] = {
        {"/a/list.pls", ".PLS"}, {"/a.b/folder", ""}, {"/a/x.xpl", ".XPL"}, {"", ""}, {"/a/.m3u", ".M3U"},
    };
    for (const Case& c : cases) {
        FormFixture f({QString::fromUtf8(c.argument)}, false);
        f.start();
        EXPECT_EQ(f->shellState().parameter_endung, QString::fromLatin1(c.endung)) << c.argument;
    }
}

TEST(ShutDown, StopsTimersAndStreamsAndFreesTheEngine)
{
    FormFixture f;
    f.start();
    addSong(f.form(), QStringLiteral("tone.mp3"));
    playRow(f.form(), 0);
    ASSERT_TRUE(songPlaying(f.form()));
    const int restored = f->playbackState().start_lautstaerke;
    f->FormCloseQuery();
    EXPECT_FALSE(f->trackTimer->isActive());
    EXPECT_FALSE(f->radioT->isActive());
    EXPECT_EQ(BASS_ChannelIsActive(f->songkanal()), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(f->engine_offen());
    // A start after this one gets the engine again, at the volume found at the first start.
    FormFixture next;
    // f still exists here, so FormCloseQuery, not f's destructor, must have let the engine go.
    next.start();
    EXPECT_TRUE(next.errors.isEmpty()) << next.errors.join(u'\n').toStdString();
    EXPECT_EQ(next->start_lautstaerke(), restored);
}

TEST(StartUp, EngineVolumeIsShownOnTheSliderAndRestoredAtExit)
{
    struct Case {
        // An engine volume of 10 shows as 20 on the slider, 30 and 64 show as they are;
        // start_lautstaerke keeps the 10 for the exit.
        int engineVolume, slider;
    } cases[] = {{10, 20}, {30, 30}, {64, 64}};
    for (const Case& c : cases) {
        {
            // A started engine is needed to set the volume. FormCloseQuery is not called here, as
            // it would put back the volume found before.
            FormFixture before;
            before.start();
            ASSERT_TRUE(BASS_SetVolume(c.engineVolume));
        }
        FormFixture f;
        f.start();
        EXPECT_EQ(f->playbackState().start_lautstaerke, c.engineVolume);
        EXPECT_EQ(f->volumeTB->value(), c.slider);
        EXPECT_EQ(f->playbackState().lautstaerke, c.slider);
        addSong(f.form(), QStringLiteral("tone.mp3"), QStringLiteral("0"));
        playRow(f.form(), 0);
        // The song must have changed the volume, or the check after closing would prove nothing.
        EXPECT_NE(BASS_GetVolume(), c.engineVolume);
        f->FormCloseQuery();

        FormFixture after;
        after.start();
        EXPECT_EQ(after->start_lautstaerke(), c.engineVolume);
    }
}

TEST(StartUp, ASoundServerThatDoesNotAnswerHoldsUpNeitherTheWindowNorTheArgument)
{
    SilentSoundServer server;
    ASSERT_TRUE(server.listening());
    const QString song = fixturePath(QStringLiteral("tone.mp3"));
    FormFixture f({song});
    QElapsedTimer starting;
    starting.start();
    f->FormCreate();  // as the program runs it: the engine's start is not waited for
    // The engine gives a silent server 3 s; the start-up does not wait for them.
    EXPECT_LT(starting.elapsed(), 1500);
    EXPECT_TRUE(f->tonausgabe_startet());
    EXPECT_FALSE(f.errors.contains(QStringLiteral("Error initializing audio")));
    EXPECT_EQ(f->playlist().pfade(), QStringList{song});
    EXPECT_EQ(f->spielstatus(), Spielstatus::song);
    EXPECT_NE(BASS_ChannelIsActive(f->songkanal()), BASS_ACTIVE_STOPPED);

    // The failure is reported once the engine stops waiting, and only once.
    ASSERT_TRUE(waitUntil([&] { return !f->tonausgabe_startet(); }, 10000));
    runEventsFor(300);
    EXPECT_EQ(f.errors.count(QStringLiteral("Error initializing audio")), 1) << f.errors.join(u'\n').toStdString();
    EXPECT_TRUE(f->tonausgabe_fehlt());
}

namespace {
int threadsNamed(const QByteArray& name)
{
    int n = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++n;
    }
    return n;
}
}  // namespace

// While the engine waits for a server that does not answer, neither a reconnection of the
// watchdog nor the close waits with it; what they leave to the engine is done afterwards.
TEST(StartUp, AServerThatDoesNotAnswerHoldsUpNeitherTheWatchdogNorTheClose)
{
    SilentSoundServer server;
    ASSERT_TRUE(server.listening());
    struct Case {
        const char* what;
        std::function<void(TForm1&)> act;
        std::function<void(FormFixture&)> afterwards;
    };
    const Case cases[] = {
        {"the watchdog reconnects a station",
         [](TForm1& form) {
             form.radioState().verbindungsname = QStringLiteral("Zu");
             form.radioState().sender_url = QStringLiteral("http://127.0.0.1:9/");
             form.radioT->start();
             form.radioState().verbindungsproblem = true;
             form.radioTTimer();
         },
         [](FormFixture& f) {
             f->radioTTimer();  // the reconnection under way is not begun twice
             EXPECT_EQ(f->radioState().verbindungsversuche, 1);
             ASSERT_TRUE(waitUntil([&] { return !f->radioState().engine_erneuerung; }, 15000));
             // Without a server the station waits for one instead of connecting.
             EXPECT_TRUE(f->radioState().losgelassen);
             EXPECT_EQ(f->radioState().radio_wartend, 0u);
             // The engine's output tries the server again, from a quarter of a second after the
             // renewal gave up, for up to 3 s: a free ends that attempt at once.
             runEventsFor(400);
             ASSERT_EQ(threadsNamed("mp3-output"), 1);
             QElapsedTimer freeing;
             freeing.start();
             EXPECT_TRUE(BASS_Free());
             EXPECT_LT(freeing.elapsed(), 1000);
             EXPECT_EQ(threadsNamed("mp3-output"), 0);
         }},
        {"the window closes",
         [](TForm1& form) { form.FormCloseQuery(); },
         [](FormFixture& f) {
             // The start's late failure is not reported by a window that is gone.
             ASSERT_TRUE(waitUntil([&] { return f->environment().engineStart->result().has_value(); }, 10000));
             runEventsFor(300);
             EXPECT_FALSE(f.errors.contains(QStringLiteral("Error initializing audio")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            FormFixture f;
            f->FormCreate();  // as the program runs it: the engine's start is not waited for
            ASSERT_TRUE(f->tonausgabe_startet());
            QElapsedTimer held;
            held.start();
            c.act(f.form());
            EXPECT_LT(held.elapsed(), 1000);
            c.afterwards(f);
        }
        // The engine was let go with the window: its output does not wait for a server any more.
        EXPECT_EQ(threadsNamed("mp3-output"), 0);
    }
}
