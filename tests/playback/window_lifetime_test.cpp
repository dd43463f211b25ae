// The window's lifetime against the engine's threads: what the window leaves behind when it
// is destroyed in the middle of things, and a station's connection accepted while the user
// leaves radio mode. The engine is opened by the test, not the window, so that whatever the
// window leaves stays visible in the engine.
#include "playback_helpers.h"

#include "handle_table.h"
#include "icecast_source.h"
#include "playback/engine_bridge.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::IcecastSource;

namespace {

int liveStreams()
{
    int n = 0;
    handleTable().forEach([&](Channel&) { ++n; });
    return n;
}

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// A server on 127.0.0.1 that takes connections and never answers: a station stays connecting.
class SilentServer {
public:
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
    }
    ~SilentServer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    QByteArray url() const { return "http://127.0.0.1:" + QByteArray::number(port_) + "/stream"; }
    bool listening() const { return port_ != 0; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class WindowLifetime : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr)) << "no sound server: run tests/services.sh";
        // What a first window starts once per process (the bus, the media control) is there
        // before the count.
        {
            FormFixture warmUp({}, false);
            warmUp.start();
        }
        streamsBefore = liveStreams();
        threadsBefore = threadCount();
    }
    void TearDown() override { BASS_Free(); }

    std::unique_ptr<FormFixture> startedWindow()
    {
        auto f = std::make_unique<FormFixture>(QStringList{}, false);
        f->start();
        return f;
    }

    int streamsBefore = 0;
    int threadsBefore = 0;
};

// Picks a station of the list as a click on its row does.
void connectStation(TForm1& form, const QByteArray& url)
{
    form.sender_anhaengen("Test FM", url);
    form.radiosenderLB->setCurrentRow(form.radiosenderLB->count() - 1);
    form.radiosenderLBClick();
}

}  // namespace

TEST_F(WindowLifetime, ADestroyedWindowLeavesNoStreamThreadOrCallbackBehind)
{
    IcecastSource source(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(source.start()) << source.error();
    ASSERT_TRUE(source.setTitle("Erster - Titel"));
    SilentServer silent;
    ASSERT_TRUE(silent.listening());

    struct Case {
        const char* what;
        std::function<void(TForm1&)> bringAbout;
    };
    const Case cases[] = {
        {"a next song's opening queued behind another",
         [](TForm1& form) {
             for (const char* song : {"tone.mp3", "steps.mp3", "sweep.mp3"})
                 addSong(form, QString::fromLatin1(song));
             playRow(form, 0);
             form.trackTimerTimer();  // opens row 1 beside the window's thread
             form.songLB->setCurrentRow(1);
             form.trackTimerTimer();  // row 2, queued behind it
         }},
        {"a station connecting",
         [&](TForm1& form) {
             connectStation(form, silent.url());
             ASSERT_NE(form.radioState().radio_wartend, 0u);
         }},
        {"a station playing with its title notification",
         [&](TForm1& form) {
             connectStation(form, QByteArray::fromStdString(source.url()));
             ASSERT_TRUE(waitUntil([&] { return form.SongL->text().contains(QStringLiteral("Erster - Titel")); }, 15000));
             ASSERT_TRUE(source.setTitle("Zweiter - Titel"));  // a title on its way as the window goes
         }},
        {"a song with its end notification",
         [](TForm1& form) {
             addSong(form, QStringLiteral("song_a.mp3"));
             playRow(form, 0);
             ASSERT_TRUE(waitUntil([&] { return songPosition(form) > 0; }));
             ASSERT_EQ(form.playbackState().ende_sync_kanal, form.songkanal());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = startedWindow();
        c.bringAbout(window->form());
        window.reset();
        // A late call into the window would land meanwhile (and AddressSanitizer see it).
        runEventsFor(300);
        EXPECT_EQ(liveStreams(), streamsBefore);
        EXPECT_TRUE(waitUntil([&] { return threadCount() == threadsBefore; }, 3000))
            << threadCount() << " threads, " << threadsBefore << " before";
    }
}

TEST_F(WindowLifetime, LeavingRadioModeAsAStationIsAcceptedLeavesNoStationPlaying)
{
    IcecastSource source(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(source.start()) << source.error();
    auto window = startedWindow();
    TForm1& form = window->form();
    form.sender_anhaengen("Test FM", QByteArray::fromStdString(source.url()));
    form.radiosenderLB->setCurrentRow(0);

    // The user leaves radio mode just as the engine reports the station ready: the switch is
    // queued right before the report is handled.
    class SwitchAtReady : public QObject {
    public:
        explicit SwitchAtReady(TForm1& form) : form_(form) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MetaCall && !posted) {
                posted = true;
                QMetaObject::invokeMethod(&form_, [this] { form_.dasRadioBClick(); }, Qt::QueuedConnection);
            }
            return false;
        }
        bool posted = false;

    private:
        TForm1& form_;
    } switchAtReady(form);
    form.engineBridge().installEventFilter(&switchAtReady);
    form.dasRadioBClick();
    ASSERT_TRUE(form.radiomodus());
    ASSERT_TRUE(waitUntil([&] { return switchAtReady.posted && !form.radiomodus(); }, 15000));
    form.engineBridge().removeEventFilter(&switchAtReady);
    runEventsFor(200);

    const bool stationPlays = BASS_ChannelIsActive(form.radiokanal()) == BASS_ACTIVE_PLAYING;
    EXPECT_FALSE(stationPlays && !form.radioT->isActive()) << "a station plays without its watchdog";
    EXPECT_FALSE(stationPlays) << "a station plays in song mode";
    EXPECT_EQ(form.radioState().radio_wartend, 0u);
}
