#include "instance_lock.h"

#include "instance_channel.h"

#include <QFile>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// A start that holds the lock is loading the player; on a loaded machine that may take long.
constexpr auto kWaitBound = std::chrono::seconds(60);
constexpr auto kPollStep = std::chrono::milliseconds(10);
}  // namespace

bool InstanceLock::acquire(const QString& channel)
{
    release();
    const QByteArray path = QFile::encodeName(instanceSocketPath(channel)) + ".lock";
    do {
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        return false;
    // A lock someone else made is not waited for.
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_uid != ::geteuid()) {
        release();
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + kWaitBound;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > end) {
            release();
            return false;
        }
        std::this_thread::sleep_for(kPollStep);
    }
    return true;
}

int InstanceLock::take()
{
    const int fd = fd_;
    // Cleared so that the destructor does not close the descriptor the caller now owns.
    fd_ = -1;
    return fd;
}

void InstanceLock::release()
{
    release(fd_);
    fd_ = -1;
}

void InstanceLock::release(int fd)
{
    if (fd >= 0)
        ::close(fd);
}
