// The hand-off channel: a later start hands its argument to the running form and waits
// for the intake; other users are refused.
#include "child_process.h"
#include "form_fixture.h"
#include "shell/instance_server.h"
#include "shell/second_start.h"
#include "wait.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Runs the instance test of a second start on its own thread while the form's events run.
std::optional<int> secondStart(const QString& channel, const QString& argument)
{
    std::optional<int> result;
    std::atomic<bool> done{false};
    std::thread start([&] {
        result = instanztest(channel, argument);
        done = true;
    });
    const bool finished = waitUntil([&] { return done.load(); }, 10000);
    start.join();
    EXPECT_TRUE(finished);
    return result;
}

QString writePls(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("File1=http://127.0.0.1:9/a\nTitle1=Eins\n");
    return path;
}

// Waits for a child by its pid while the form's events run; its exit code or -1.
int waitForChild(pid_t pid)
{
    int status = -1;
    waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
}  // namespace

TEST(Instance, WithoutARunningPlayerTheStartBecomesThePlayer)
{
    FormFixture f({}, false);
    EXPECT_EQ(instanztest(f->environment().instanceChannel, QStringLiteral("/a/b.mp3")), std::nullopt);
}

TEST(Instance, AHandedOverPlaylistIsTakenIn)
{
    FormFixture f({}, false);
    f.start();
    const QString liste = writePls(f.dataPath(QStringLiteral("liste.pls")));
    EXPECT_EQ(secondStart(f->environment().instanceChannel, liste), 0);
    EXPECT_EQ(f->eingabefeldE->text(), liste);
    ASSERT_TRUE(f.takenIn());
    EXPECT_EQ(f->radioState().senderfileLB, QStringList{QStringLiteral("http://127.0.0.1:9/a")});
    EXPECT_EQ(f->sendertitelLB->item(0)->text(), QStringLiteral("Eins"));
    EXPECT_TRUE(f->isVisible());
}

TEST(Instance, WhatTheRunningPlayerDoesNotTakeIsNotSent)
{
    struct Case {
        const char* argument;
        const char* fieldAfter;
    } cases[] = {
        {"", "eingabefeldE"},              // no argument: ends silently
        {"/musik", "eingabefeldE"},        // a folder
        {"/a/b.txt", "eingabefeldE"},      // another extension
        {"/a/b.xpl", "/a/b.xpl"},          // handed over, then ignored by the intake
        {"/a/b.MP", "/a/b.MP"},            // a piece of the known extensions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        FormFixture f({}, false);
        f.start();
        EXPECT_EQ(secondStart(f->environment().instanceChannel, QString::fromUtf8(c.argument)), 0);
        EXPECT_EQ(f->eingabefeldE->text(), QString::fromUtf8(c.fieldAfter));
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(u'\n').toStdString();
    }
}

// The socket is opened to everyone here, so that only the player's check of the peer's
// user id stands between another user and the intake.
TEST(Instance, AnotherUsersConnectionIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to start a process under another user id";
    FormFixture f({}, false);
    f.start();
    const QString socket = f->shellState().instanzkanal->fullServerName();
    ASSERT_EQ(chmod(QFile::encodeName(socket).constData(), 0777), 0);
    const QString liste = writePls(f.dataPath(QStringLiteral("liste.pls")));
    chmod(QFile::encodeName(f.folder()).constData(), 0755);
    chmod(QFile::encodeName(liste).constData(), 0644);
    const std::string sender = MP3_HANDOFF_SENDER;

    const pid_t fremd = testsupport::spawnProcess({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                                   sender, socket.toStdString(), liste.toStdString()});
    EXPECT_EQ(waitForChild(fremd), 1);  // connected, closed without acknowledgement
    runEventsFor(100);
    EXPECT_EQ(f->eingabefeldE->text(), QStringLiteral("eingabefeldE"));
    EXPECT_TRUE(f->radioState().senderfileLB.isEmpty());

    // The same sender under the player's own user id is served.
    const pid_t eigen = testsupport::spawnProcess({sender, socket.toStdString(), liste.toStdString()});
    EXPECT_EQ(waitForChild(eigen), 0);
    EXPECT_EQ(f->eingabefeldE->text(), liste);
}

namespace {
// A connection to the hand-off channel that sends nothing.
int idleConnection(const QString& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", QFile::encodeName(socketPath).constData());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the player has closed its end of the connection.
bool closedByPeer(int fd)
{
    char byte;
    return ::recv(fd, &byte, 1, 0) == 0;
}
}  // namespace

// A connection that does not deliver its text is dropped after a few seconds, and only a
// bounded number wait at once: a flood of idle connections neither piles up nor keeps a
// real hand-off out.
TEST(Instance, IdleConnectionsAreDroppedAndBounded)
{
    FormFixture f({}, false);
    f.start();
    const QString socketPath = f->shellState().instanzkanal->fullServerName();
    std::vector<int> idle;
    for (int i = 0; i < 40; ++i) {
        const int fd = idleConnection(socketPath);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        runEventsFor(5);
    }
    auto dropped = [&] { return std::count_if(idle.begin(), idle.end(), closedByPeer); };
    EXPECT_TRUE(waitUntil([&] { return dropped() >= 24; }, 5000)) << dropped() << " of 40 dropped";
    EXPECT_LT(dropped(), 40);

    const QString liste = writePls(f.dataPath(QStringLiteral("liste.pls")));
    EXPECT_EQ(secondStart(f->environment().instanceChannel, liste), 0);
    EXPECT_EQ(f->eingabefeldE->text(), liste);

    EXPECT_TRUE(waitUntil([&] { return dropped() == 40; }, 15000)) << dropped() << " of 40 dropped";
    for (const int fd : idle)
        ::close(fd);
}
