// The real player under the test X server and sound server: first and second starts, the
// hot keys, the "X" button, and the hand-off channel against another user.
#include "child_process.h"
#include "sink_capture.h"
#include "wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

using testsupport::Capture;
using testsupport::SinkCapture;

namespace {
std::string fixture(const char* name) { return std::string(MP3_FIXTURE_DIR "/") + name; }

bool sounding(const SinkCapture& cap) { return !cap.snapshot().tail(0.3).isSilent(256); }
bool silent(const SinkCapture& cap) { return cap.snapshot().tail(0.3).isSilent(64); }

bool childExited(pid_t pid, int* code)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return false;
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

// A user of their own: home, configuration and runtime folder (and so hand-off channel).
class PlayerE2E : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(testsupport::envOr("DISPLAY").empty()) << "needs the test X server (tests/services.sh)";
        runtime_ = home_.path().toStdString() + "/run";
        QDir().mkpath(QString::fromStdString(runtime_));
        chmod(runtime_.c_str(), 0700);
        setenv("HOME", home_.path().toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home_.path() + "/cfg").toUtf8().constData(), 1);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);  // the player's windows go to the test X server
    }

    void TearDown() override
    {
        if (player_ > 0)
            testsupport::stopProcess(player_);
        testsupport::setDefaultSinkMuted(false);
    }

    void startPlayer(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{MP3_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        player_ = testsupport::spawnProcess(argv);
        ASSERT_GT(player_, 0);
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(channel()); }, 10000)) << "no hand-off channel";
        ASSERT_TRUE(waitUntil([&] { return !windowId().empty(); }, 10000)) << "no window";
    }

    // Runs a second start to its end; its exit code, -1 when it did not end within the bound.
    int secondStart(const std::vector<std::string>& args, qint64* millis = nullptr)
    {
        std::vector<std::string> argv{MP3_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        QElapsedTimer clock;
        clock.start();
        const pid_t pid = testsupport::spawnProcess(argv);
        int code = -1;
        if (!waitUntil([&] { return childExited(pid, &code); }, 10000)) {
            testsupport::stopProcess(pid);
            return -1;
        }
        if (millis)
            *millis = clock.elapsed();
        return code;
    }

    QString channel() const { return QString::fromStdString(runtime_) + QStringLiteral("/MP3-PLAYER-%1").arg(geteuid()); }

    // The player's visible windows, the main window first.
    std::vector<std::string> windowIds() const
    {
        std::istringstream out(testsupport::runProcess({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(player_)}));
        std::vector<std::string> ids;
        for (std::string line; std::getline(out, line);)
            if (!line.empty())
                ids.push_back(line);
        return ids;
    }

    std::string windowId() const
    {
        const auto ids = windowIds();
        return ids.empty() ? std::string() : ids.front();
    }

    int windowCount() const { return int(windowIds().size()); }

    void key(const std::vector<std::string>& keys)
    {
        std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        testsupport::runProcess(argv);
    }

    QString iniPath() const { return home_.path() + QStringLiteral("/cfg/mp3/mp3.ini"); }

    QTemporaryDir home_;
    std::string runtime_;
    pid_t player_ = -1;
};
}  // namespace

TEST_F(PlayerE2E, ASecondStartHandsItsSongToThePlayerThatGoesOnPlaying)
{
    SinkCapture cap;
    ASSERT_TRUE(cap.start());
    startPlayer({fixture("tone.mp3")});  // 3 s at 440 Hz
    ASSERT_TRUE(waitUntil([&] { return sounding(cap); }, 10000)) << "the first start's song does not play";

    QTemporaryDir other;
    const std::string song = other.path().toStdString() + "/steps.mp3";  // 330 Hz for its first 10 s
    ASSERT_TRUE(QFile::copy(QString::fromStdString(fixture("steps.mp3")), QString::fromStdString(song)));
    qint64 millis = 0;
    EXPECT_EQ(secondStart({song}, &millis), 0);
    RecordProperty("second_start_ms", int(millis));
    EXPECT_TRUE(sounding(cap)) << "the song that played was interrupted";
    EXPECT_EQ(windowCount(), 1);

    // When the first song ends, the handed-over one plays next: it is in the playlist.
    runEventsFor(3500);
    EXPECT_NEAR(cap.snapshot().tail(0.5).frequency(), 330, 330 * 0.03);
}

TEST_F(PlayerE2E, ASecondStartWithoutArgumentEndsSilently)
{
    startPlayer({});
    EXPECT_EQ(secondStart({}), 0);
    EXPECT_EQ(secondStart({"/no/such/folder"}), 0);
    EXPECT_EQ(windowCount(), 1);
    EXPECT_EQ(kill(player_, 0), 0);
    EXPECT_EQ(testsupport::runningSinkInputsOf(player_), 0) << "an idle player runs a stream at the sound server";
}

TEST_F(PlayerE2E, PausePressedOncePausesAndResumesAndTwiceMutesTheSink)
{
    SinkCapture cap;
    ASSERT_TRUE(cap.start());
    startPlayer({fixture("steps.mp3")});
    ASSERT_TRUE(waitUntil([&] { return sounding(cap); }, 10000));
    key({"Pause"});
    EXPECT_TRUE(waitUntil([&] { return silent(cap); }, 3000)) << "a single Pause did not pause";
    EXPECT_TRUE(waitUntil([&] { return testsupport::runningSinkInputsOf(player_) == 0; }, 3000)) << "paused, the stream runs on";
    key({"Pause"});
    EXPECT_TRUE(waitUntil([&] { return sounding(cap); }, 3000)) << "a second single Pause did not resume";
    ASSERT_EQ(testsupport::defaultSinkMuted(), std::optional<bool>(false));
    key({"Pause", "Pause"});
    EXPECT_TRUE(waitUntil([&] { return testsupport::defaultSinkMuted() == std::optional<bool>(true); }, 3000))
        << "a double Pause did not mute the default sink";
}

TEST_F(PlayerE2E, TheXButtonEndsThePlayerAndWritesNineLines)
{
    startPlayer({});
    const std::string id = windowId();
    testsupport::runProcess({"xdotool", "mousemove", "--window", id, "835", "14", "click", "1"});
    int code = -1;
    ASSERT_TRUE(waitUntil([&] { return childExited(player_, &code); }, 10000)) << "the player did not end";
    player_ = -1;
    EXPECT_EQ(code, 0);
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray data = ini.readAll();
    EXPECT_EQ(data.count("\r\n"), 9) << data.toStdString();
    EXPECT_TRUE(data.endsWith("\r\n"));
}

// The session ends by a signal: the player writes what was set before it (here the volume by
// the hot key and the window's place), removes its download folder (made for the station's
// .m3u address, which the radio mode fetches at start) and ends with code 0, without a question.
TEST_F(PlayerE2E, SigtermAndSighupEndThePlayerAndKeepWhatWasSet)
{
    QDir().mkpath(QFileInfo(iniPath()).absolutePath());
    {
        QFile stations(QFileInfo(iniPath()).absolutePath() + QStringLiteral("/mp3.snd"));
        ASSERT_TRUE(stations.open(QIODevice::WriteOnly));
        stations.write("Leer\r\nhttp://127.0.0.1:9/x.m3u\r\n");
    }
    struct RestoreTmp {
        const char* old = getenv("TMPDIR");
        std::string saved = old ? old : "";
        ~RestoreTmp() { old ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR"); }
    } restoreTmp;
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        {
            QFile ini(iniPath());
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("\r\n\r\n50\r\n0\r\n100\r\n100\r\n0\r\n1\r\n");
        }
        const QString tmp = home_.path() + QStringLiteral("/tmp-%1").arg(signal);
        ASSERT_TRUE(QDir().mkpath(tmp));
        setenv("TMPDIR", tmp.toUtf8().constData(), 1);
        auto downloadFolders = [&] { return QDir(tmp).entryList({QStringLiteral("mp3-*")}, QDir::Dirs).size(); };
        startPlayer({});
        ASSERT_TRUE(waitUntil([&] { return downloadFolders() == 1; }, 5000)) << "no download folder";
        for (int i = 0; i < 3; ++i)
            key({"Scroll_Lock"});
        testsupport::runProcess({"xdotool", "windowmove", windowId(), "240", "180"});
        ASSERT_TRUE(waitUntil([&] {
            const std::string geometry = testsupport::runProcess({"xdotool", "getwindowgeometry", windowId()});
            return geometry.find("Position: 240,180") != std::string::npos;
        }, 3000)) << "the window did not move";
        runEventsFor(300);  // the keys and the move reach the player
        ASSERT_EQ(kill(player_, signal), 0);
        int code = -1;
        ASSERT_TRUE(waitUntil([&] { return childExited(player_, &code); }, 10000)) << "the player did not end";
        player_ = -1;
        EXPECT_EQ(code, 0);
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = ini.readAll().split('\n');
        ASSERT_GE(lines.size(), 9);
        EXPECT_EQ(lines[2], "56\r");
        EXPECT_EQ(lines[4], "240\r");
        EXPECT_EQ(lines[5], "180\r");
        EXPECT_EQ(downloadFolders(), 0) << "the download folder stayed";
    }
}

// The channel is opened to everyone here, so that only the player's check of the peer's
// user id stands between another user and the intake.
TEST_F(PlayerE2E, AConnectionFromAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process under another user id";
    startPlayer({});
    chmod(runtime_.c_str(), 0711);
    chmod(QFile::encodeName(channel()).constData(), 0777);
    chmod(QFile::encodeName(home_.path()).constData(), 0711);
    int code = -1;
    const pid_t fremd = testsupport::spawnProcess({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                                   MP3_HANDOFF_SENDER, channel().toStdString(), fixture("tone.mp3")});
    ASSERT_TRUE(waitUntil([&] { return childExited(fremd, &code); }, 10000));
    EXPECT_EQ(code, 1);  // connected, closed without acknowledgement
    EXPECT_EQ(kill(player_, 0), 0);
    // The player's own user is still served.
    EXPECT_EQ(secondStart({"/a/b.xpl"}), 0);
}

// A FIFO named like a song is no song: the player does not wait for a writer, it opens.
TEST_F(PlayerE2E, AFifoArgumentIsPassedOverAndTheWindowShows)
{
    const std::string fifo = home_.path().toStdString() + "/x.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    startPlayer({fifo});
    EXPECT_EQ(secondStart({fifo}), 0);
    EXPECT_EQ(kill(player_, 0), 0);
}

// Settings that cannot be written at the end (here: the data folder's disk is full) are
// reported before the player ends; the old file stays whole.
TEST_F(PlayerE2E, SettingsThatCannotBeWrittenAtTheEndAreReported)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small disk";
    const QString cfg = home_.path() + QStringLiteral("/cfg");
    QDir().mkpath(cfg);
    int mounted = -1;
    testsupport::runProcess({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", cfg.toStdString()}, &mounted);
    if (mounted != 0)
        GTEST_SKIP() << "no small disk can be mounted here";
    struct Unmount {
        std::string at;
        ~Unmount() { testsupport::runProcess({"umount", "-l", at}); }
    } unmount{cfg.toStdString()};

    startPlayer({});
    const QByteArray old = "/nowhere\r\n";
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(old);
    }
    // Fill the disk to the last byte.
    {
        QFile filler(cfg + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1024, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    const std::string id = windowId();
    testsupport::runProcess({"xdotool", "mousemove", "--window", id, "835", "14", "click", "1"});
    // The message box stands until it is answered.
    std::string box;
    ASSERT_TRUE(waitUntil([&] {
        for (const std::string& w : windowIds())
            if (w != id)
                box = w;
        return !box.empty();
    }, 10000)) << "no message at exit";
    int code = -1;
    EXPECT_FALSE(childExited(player_, &code));
    // Answered until the player ends: a key that reaches the box before it has the focus is
    // lost. The key is released each time; xdotool leaves it held when the box vanishes between
    // press and release, and the server's auto-repeat would answer later boxes at once.
    ASSERT_TRUE(waitUntil([&] {
        testsupport::runProcess({"xdotool", "key", "--window", box, "Return"});
        testsupport::runProcess({"xdotool", "keyup", "Return"});
        return waitUntil([&] { return childExited(player_, &code); }, 500);
    }, 10000)) << "the player did not end";
    player_ = -1;
    EXPECT_EQ(code, 0);
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), old);
}

// The window's font is loaded from its OpenType copy where one is installed beside the
// Type 1 copies, and from the Type 1 copies where they are all there is.
TEST_F(PlayerE2E, TheWindowsFontComesFromItsOpenTypeCopyWhereThereIsOne)
{
    const std::string copies = testsupport::runProcess({"fc-list", "Nimbus Sans:style=Regular", "fontformat"});
    if (copies.find("CFF") == std::string::npos || copies.find("Type 1") == std::string::npos)
        GTEST_SKIP() << "needs both copies of Nimbus Sans (fonts-urw-base35)";
    const QString onlyTypeOne = home_.path() + QStringLiteral("/only-type1.conf");
    {
        QFile conf(onlyTypeOne);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("<?xml version=\"1.0\"?><fontconfig><include>/etc/fonts/fonts.conf</include>"
                   "<selectfont><rejectfont><glob>*.otf</glob></rejectfont></selectfont></fontconfig>");
    }
    struct Case {
        const char* config;  // FONTCONFIG_FILE, or none
        const char* loaded;
        const char* notLoaded;
    };
    const Case cases[] = {
        {nullptr, "NimbusSans-Regular.otf", "NimbusSans-Regular.t1"},
        {"only-type1", "NimbusSans-Regular.t1", "NimbusSans-Regular.otf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "the system's configuration");
        if (c.config)
            setenv("FONTCONFIG_FILE", onlyTypeOne.toUtf8().constData(), 1);
        startPlayer({});
        unsetenv("FONTCONFIG_FILE");
        // The faces in use are mapped into the player's memory from their files.
        const QString maps = QStringLiteral("/proc/%1/maps").arg(player_);
        QByteArray mapped;
        EXPECT_TRUE(waitUntil([&] {
            QFile f(maps);
            mapped = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            return mapped.contains("NimbusSans-Bold");
        }, 10000)) << "no face of the window's font loaded";
        EXPECT_TRUE(mapped.contains(c.loaded));
        EXPECT_FALSE(mapped.contains(c.notLoaded));
        testsupport::stopProcess(player_);
        player_ = -1;
    }
}
