// The player program itself on a private session bus: only the running player takes the
// name, Quit ends it with its settings written, and without a session bus it plays as before.
#include "mpris_client.h"
#include "private_bus.h"

#include "child_process.h"
#include "form_fixture.h"
#include "sink_capture.h"
#include "wait.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

using testsupport::SinkCapture;

namespace {

// One start of the program, with its own configuration and runtime folders.
class Player {
public:
    // The bus setting comes directly after env because it may be one of env's own options, such as
    // -u, and env takes options only before the NAME=VALUE pairs. The home must have been through
    // prepareHome first.
    Player(const QTemporaryDir& home, const std::vector<std::string>& busSetting, const QString& argument = {})
    {
        std::vector<std::string> argv = {"env"};
        argv.insert(argv.end(), busSetting.begin(), busSetting.end());
        argv.insert(argv.end(), {"QT_QPA_PLATFORM=offscreen",
                                 "XDG_CONFIG_HOME=" + (home.path() + QStringLiteral("/config")).toStdString(),
                                 "XDG_RUNTIME_DIR=" + (home.path() + QStringLiteral("/run")).toStdString()});
        argv.push_back(MP3_BINARY_DIR "/mp3/mp3");
        // An empty argument is left out, so the program gets no file rather than an empty name.
        if (!argument.isEmpty())
            argv.push_back(argument.toStdString());
        pid_ = testsupport::spawnProcess(argv);
    }
    // ended() runs first because it reaps a child that has already exited. The system may give a
    // reaped pid to another process, so it must not reach stopProcess.
    ~Player()
    {
        if (pid_ > 0 && !ended())
            testsupport::stopProcess(pid_);
    }
    pid_t pid() const { return pid_; }
    // Polls without blocking. waitpid hands over a child's status once, so the first success is
    // kept in status_ and ends the polling; until then status_ goes back to -1. A failed start,
    // with pid_ at -1, never counts as ended, and that -1 is kept from waitpid, where it would
    // mean any child, the bus daemon included.
    bool ended()
    {
        if (status_ < 0 && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) != pid_)
            status_ = -1;
        return status_ >= 0;
    }
    bool endsWithin(int ms) { return waitUntil([&] { return ended(); }, ms); }
    // The raw wait status for WIFEXITED and WEXITSTATUS; -1 until ended() has seen the end.
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// A home of configuration and runtime folders for one player.
bool prepareHome(const QTemporaryDir& home)
{
    const QString run = home.path() + QStringLiteral("/run");
    // The XDG rules for a runtime folder demand mode 0700; chmod sets it whatever the umask is.
    return home.isValid() && QDir().mkpath(run) && ::chmod(QFile::encodeName(run).constData(), 0700) == 0;
}

std::vector<std::string> onBus(const QString& address)
{
    return {"DBUS_SESSION_BUS_ADDRESS=" + address.toStdString()};
}

// Members are destroyed in reverse order: the client, then its bus, then the folders. The players
// are locals of the test bodies, so they are gone before any of these.
class MprisProgram : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prepareHome(home)); }
    bool startBus()
    {
        if (!bus.start())
            return false;
        desktop = std::make_unique<MprisClient>(bus.address());
        return desktop->connected();
    }
    bool playerOnBus() { return waitUntil([&] { return !desktop->owner().isEmpty(); }, 20000); }
    // The process behind a unique bus name.
    qint64 pidOf(const QString& uniqueName)
    {
        QDBusPendingCall pending =
            desktop->bus().interface()->asyncCall(QStringLiteral("GetConnectionUnixProcessID"), uniqueName);
        waitUntil([&] { return pending.isFinished(); });
        // A missing or error reply converts to 0, which is no player's pid.
        return pending.reply().arguments().value(0).toLongLong();
    }
    QStringList settingsLines()
    {
        QFile file(home.path() + QStringLiteral("/config/mp3/mp3.ini"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    }

    QTemporaryDir home;
    PrivateBus bus;
    std::unique_ptr<MprisClient> desktop;
};

TEST_F(MprisProgram, QuitEndsThePlayerAndWritesItsSettings)
{
    ASSERT_TRUE(startBus());
    Player player(home, onBus(bus.address()));
    ASSERT_TRUE(playerOnBus());
    // env replaces itself with the program through exec, so the spawned pid is the player's own.
    EXPECT_EQ(pidOf(desktop->owner()), player.pid());

    ASSERT_EQ(desktop->setProperty(QStringLiteral("Volume"), 0.6).type(), QDBusMessage::ReplyMessage);
    const QDBusMessage reply = desktop->call(QStringLiteral("Quit"), {}, kRootInterface);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_TRUE(player.endsWithin(15000));
    EXPECT_TRUE(WIFEXITED(player.status()) && WEXITSTATUS(player.status()) == 0) << player.status();

    const QStringList lines = settingsLines();
    ASSERT_GE(lines.size(), 9) << lines.join(u'|').toStdString();
    // The volume 0.6 set over the bus is stored as 60 in the third line.
    EXPECT_EQ(lines.at(2), QStringLiteral("60"));
    EXPECT_TRUE(waitUntil([&] { return desktop->owner().isEmpty(); }));
}

TEST_F(MprisProgram, ASecondStartHandsOverAndLeavesTheNameToThePlayer)
{
    ASSERT_TRUE(startBus());
    Player first(home, onBus(bus.address()));
    ASSERT_TRUE(playerOnBus());
    const QString owner = desktop->owner();
    ASSERT_EQ(pidOf(owner), first.pid());

    Player second(home, onBus(bus.address()), fixturePath(QStringLiteral("steps.mp3")));
    ASSERT_TRUE(second.endsWithin(20000));
    EXPECT_TRUE(WIFEXITED(second.status()) && WEXITSTATUS(second.status()) == 0) << second.status();
    // The second program may end before the first has loaded the file handed to it, so the title
    // is polled.
    EXPECT_TRUE(waitUntil([&] {
        return desktop->metadata().value(QStringLiteral("xesam:title")).toString() == QStringLiteral("steps");
    }, 10000));
    EXPECT_EQ(desktop->property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    // A bus does not give out a unique name twice, so an equal owner is the same connection as
    // before.
    EXPECT_EQ(desktop->owner(), owner);
    EXPECT_FALSE(first.ended());
}

// Many files opened at once from a file manager: as many first starts at the same moment.
// One becomes the player; every other one hands its file to it and ends. The playlist,
// walked with Previous and Next, holds every file once.
TEST_F(MprisProgram, ManyFirstStartsAtOnceGiveOnePlayerWithEveryFile)
{
    ASSERT_TRUE(startBus());
    for (const int count : {5, 20}) {
        SCOPED_TRACE(count);
        // Each round has a home of its own, so the 20 starts do not find the playlist of the 5.
        QTemporaryDir ownHome;
        ASSERT_TRUE(prepareHome(ownHome));
        QStringList expected;
        for (int i = 0; i < count; ++i) {
            const QString song = ownHome.filePath(QStringLiteral("lied%1.mp3").arg(i));
            ASSERT_TRUE(QFile::copy(fixturePath(QStringLiteral("steps.mp3")), song));
            expected << QString::fromUtf8(QUrl::fromLocalFile(song).toEncoded());
        }
        std::vector<std::unique_ptr<Player>> starts;
        for (int i = 0; i < count; ++i)
            starts.push_back(std::make_unique<Player>(ownHome, onBus(bus.address()), ownHome.filePath(QStringLiteral("lied%1.mp3").arg(i))));
        auto running = [&] {
            return std::count_if(starts.begin(), starts.end(), [](const auto& p) { return !p->ended(); });
        };
        // running() also reaps the starts that have ended. Waiting for at most one, and checking
        // for exactly one afterwards, makes the test fail at once when all of them end, instead of
        // using up the two minutes.
        ASSERT_TRUE(waitUntil([&] { return running() <= 1; }, 120000)) << running() << " still running";
        ASSERT_EQ(running(), 1);
        for (const auto& start : starts) {
            if (start->ended()) {
                EXPECT_TRUE(WIFEXITED(start->status()) && WEXITSTATUS(start->status()) == 0) << start->status();
            }
        }
        ASSERT_TRUE(playerOnBus());

        auto url = [&] { return desktop->metadata().value(QStringLiteral("xesam:url")).toString(); };
        auto can = [&](const char* name) { return desktop->property(QLatin1String(name)).toBool(); };
        // Moves one row and waits until the new song plays; false when it does not.
        auto step = [&](const char* method) {
            // The songs are copies of one file, so only the URL tells whether the row has changed.
            const QString before = url();
            desktop->call(QLatin1String(method));
            return waitUntil([&] { return !url().isEmpty() && url() != before; }, 20000);
        };
        ASSERT_TRUE(waitUntil([&] { return !url().isEmpty(); }, 20000));
        while (can("CanGoPrevious"))
            ASSERT_TRUE(step("Previous"));
        QStringList heard{url()};
        // The size limit ends the walk even if CanGoNext stays true: with 5 files it stops at 6
        // entries, and the size check below then fails.
        while (can("CanGoNext") && heard.size() <= count) {
            ASSERT_TRUE(step("Next"));
            heard << url();
        }
        EXPECT_EQ(heard.size(), count);
        heard.sort();
        expected.sort();
        EXPECT_EQ(heard, expected);
        desktop->call(QStringLiteral("Quit"), {}, kRootInterface);
        for (const auto& start : starts)
            EXPECT_TRUE(start->endsWithin(15000));
        // The name must be free again, or the next round's playerOnBus() could be satisfied by the
        // old player.
        EXPECT_TRUE(waitUntil([&] { return desktop->owner().isEmpty(); }));
    }
}

TEST_F(MprisProgram, WithoutASessionBusThePlayerStartsAndPlays)
{
    // Two ways to have no bus: the variable removed from the environment, and an address where
    // nothing listens. The first entry holds two strings because -u takes the variable's name as
    // the next argument.
    const std::vector<std::string> noBus[] = {{"-u", "DBUS_SESSION_BUS_ADDRESS"},
                                              {"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus"}};
    for (const auto& setting : noBus) {
        QTemporaryDir ownHome;
        ASSERT_TRUE(prepareHome(ownHome));
        SinkCapture capture;
        ASSERT_TRUE(capture.start());
        Player player(ownHome, setting, fixturePath(QStringLiteral("steps.mp3")));
        // An early end of the player also stops the wait; the checks below then tell the two
        // outcomes apart.
        EXPECT_TRUE(waitUntil([&] { return capture.snapshot().firstSound() >= 0 || player.ended(); }, 20000))
            << setting.front();
        EXPECT_FALSE(player.ended()) << setting.front() << " status " << player.status();
        EXPECT_GE(capture.stop().firstSound(), 0) << setting.front();
    }
}

}  // namespace
