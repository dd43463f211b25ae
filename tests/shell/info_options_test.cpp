// The program's --help and --version: answered at once, with a running player waiting on
// the hand-off channel that hears nothing of them.
#include "child_process.h"
#include <cstring>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A listening socket where a running player's channel would be.
class FakePlayer {
public:
    explicit FakePlayer(const QString& path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = QFile::encodeName(path);
        std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
        // bind creates the socket file and listen lets callers connect. Connections are never
        // accepted or answered here.
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 4) == 0;
    }
    // Closing the descriptor does not remove the socket file, so the test deletes it by path.
    ~FakePlayer() { ::close(fd_); }
    bool listening() const { return listening_; }
    // A waiting connection makes a listening socket readable. The timeout of 0 returns at once,
    // and as nothing accepts the connection, a call made earlier still shows.
    bool someoneCalled() const
    {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    bool listening_ = false;
};

// Runs the program with one argument, ending it should it still run after timeoutMs.
struct ProgramRun {
    // Stays -1 when the program could not be run or was ended by a signal.
    int exitCode = -1;
    bool endedInTime = false;
    std::string output;
};

ProgramRun runProgram(const QString& runtime, const char* argument, int timeoutMs = 3000)
{
    ProgramRun run;
    QTemporaryDir scratch;
    const QString outPath = scratch.filePath(QStringLiteral("out"));
    QFile out(outPath);
    if (!out.open(QIODevice::WriteOnly))
        return run;
    // env sets the variables for the child alone. The offscreen platform needs no display, and the
    // runtime folder decides where the program looks for a running player.
    const pid_t pid = testsupport::spawnProcess({"env", "QT_QPA_PLATFORM=offscreen",
                                                 "XDG_RUNTIME_DIR=" + runtime.toStdString(),
                                                 "XDG_CONFIG_HOME=" + scratch.filePath(QStringLiteral("config")).toStdString(),
                                                 MP3_PROGRAM, argument},
                                                out.handle());
    int status = 0;
    // Asks every 10 ms without blocking, so 3000 ms allow about 300 tries before the program
    // counts as hanging.
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.endedInTime = true;
            break;
        }
        ::usleep(10000);
    }
    // Only a child not yet collected may be stopped: once waitpid has returned it, its pid can
    // belong to another process.
    if (!run.endedInTime)
        status = testsupport::stopProcess(pid);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.close();
    // Opened anew by its path, so reading starts at the beginning of what the child wrote.
    QFile written(outPath);
    if (written.open(QIODevice::ReadOnly))
        run.output = written.readAll().toStdString();
    return run;
}

TEST(InfoOptions, HelpAndVersionAnswerAtOnceAndHandNothingOver)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Has to be the path where the program looks for its channel, including the effective user id.
    // With another name the fake player would hear nothing whatever the program did.
    const QString channel = QDir(runtime.path()).filePath(QStringLiteral("MP3-PLAYER-%1").arg(::geteuid()));
    for (const bool playerRuns : {true, false}) {
        SCOPED_TRACE(playerRuns ? "a player runs" : "no player runs");
        std::unique_ptr<FakePlayer> player;
        if (playerRuns) {
            player = std::make_unique<FakePlayer>(channel);
            ASSERT_TRUE(player->listening());
        }
        // Taken after the fake player is set up and compared after each run. Hidden adds names
        // that start with a dot.
        const QStringList filesBefore = QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const char* option : {"--help", "-h", "--version"}) {
            SCOPED_TRACE(option);
            const ProgramRun run = runProgram(runtime.path(), option);
            EXPECT_TRUE(run.endedInTime);
            EXPECT_EQ(run.exitCode, 0);
            if (std::string(option) == "--version") {
                EXPECT_EQ(run.output, "mp3 " MP3_VERSION "\n");
            } else {
                for (const char* part : {"Aufruf: mp3 [DATEI]", ".mp3", ".m3u", ".pls", "mp3.ini", "mp3.snd", "Pause",
                                         "Druck", "Rollen", "man mp3"})
                    EXPECT_NE(run.output.find(part), std::string::npos) << part << " in\n" << run.output;
            }
            if (player) {
                EXPECT_FALSE(player->someoneCalled()) << "nothing is handed over";
            }
            // No lock and no channel of a player of its own.
            EXPECT_EQ(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), filesBefore);
        }
        // The socket is closed and its file removed, so the second round starts with no trace of a
        // player.
        player.reset();
        QFile::remove(channel);
    }
}

}  // namespace
