// Where the hand-off channel and its start lock live: only in a folder that is the user's own
// and that no one else can change, never in one another user could have prepared.
#include "shell/instance_channel.h"
#include "shell/instance_lock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uid_t kOtherUser = 65534;

// Sets or unsets an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<QByteArray> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = QByteArray(old);
        if (value)
            ::setenv(name, value->constData(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (saved_)
            ::setenv(name_, saved_->constData(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

// A shared temporary folder as /tmp is: everyone may write, the sticky bit set.
struct SharedTemp {
    SharedTemp() { ::chmod(QFile::encodeName(dir.path()).constData(), 01777); }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    QTemporaryDir dir;
    ScopedEnv tmp{"TMPDIR", QFile::encodeName(dir.path())};
};

QString channelName() { return QStringLiteral("MP3-PLAYER-%1").arg(geteuid()); }
QString userFolder() { return QStringLiteral("mp3-%1").arg(geteuid()); }

// Makes `folder` look like another user's (as root) or at least open to everyone.
void makeForeign(const QString& folder)
{
    const QByteArray f = QFile::encodeName(folder);
    ASSERT_EQ(::mkdir(f.constData(), 0777), 0);
    ::chmod(f.constData(), 0777);
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(f.constData(), kOtherUser, kOtherUser), 0);
    }
}
}  // namespace

TEST(InstanceFolder, TheChannelLivesOnlyInAFolderNoOneElseCanChange)
{
    struct Case {
        const char* what;
        enum { none, privateRuntime, openRuntime, enterableRuntime } runtime;
        bool foreignTempFolder;
        QString expectedFolder;  // under the shared temporary folder, or "runtime"
    };
    const QList<Case> cases = {
        {"no runtime folder", Case::none, false, userFolder()},
        {"a private runtime folder", Case::privateRuntime, false, QStringLiteral("runtime")},
        {"a runtime folder others may write to", Case::openRuntime, false, userFolder()},
        {"a runtime folder others may only enter", Case::enterableRuntime, false, QStringLiteral("runtime")},
        {"the user's temporary folder taken by another", Case::none, true, userFolder() + QStringLiteral("-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedTemp shared;
        const QString runtime = shared.path(QStringLiteral("runtime"));
        ASSERT_TRUE(QDir().mkdir(runtime));
        ::chmod(QFile::encodeName(runtime).constData(), c.runtime == Case::openRuntime ? 0777 : c.runtime == Case::enterableRuntime ? 0711 : 0700);
        ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtime == Case::none ? std::nullopt : std::optional(QFile::encodeName(runtime)));
        if (c.foreignTempFolder)
            makeForeign(shared.path(userFolder()));

        const QString channel = instanceChannelName();
        EXPECT_EQ(channel, shared.path(c.expectedFolder) + u'/' + channelName());
        EXPECT_TRUE(isUsersOwnFolder(QFile::encodeName(QFileInfo(channel).path())));
        EXPECT_EQ(instanceChannelName(), channel) << "a second start looks elsewhere";
    }
}

// Another user holds the lock file where the channel's lock used to be, in the shared
// temporary folder: a start neither waits for it nor uses it.
TEST(InstanceFolder, ALockFileOfAnotherUserIsNotHonoured)
{
    SharedTemp shared;
    ScopedEnv xdg("XDG_RUNTIME_DIR", std::nullopt);
    const QByteArray foreignLock = QFile::encodeName(shared.path(channelName())) + ".lock";
    const int held = ::open(foreignLock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const bool foreignOwner = geteuid() == 0 && ::fchown(held, kOtherUser, kOtherUser) == 0;

    QElapsedTimer clock;
    clock.start();
    InstanceLock lock;
    EXPECT_TRUE(lock.acquire(instanceChannelName()));
    EXPECT_LT(clock.elapsed(), 5000);
    lock.release();

    if (foreignOwner) {
        // Named directly, it is refused at once rather than waited for.
        clock.restart();
        EXPECT_FALSE(lock.acquire(shared.path(channelName())));
        EXPECT_LT(clock.elapsed(), 5000);
    }
    ::close(held);
}
