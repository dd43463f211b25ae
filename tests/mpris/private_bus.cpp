/*
 * Spawns a dbus-daemon with the write end of a pipe and takes the first line read from the other
 * end as the bus address. Without a complete line start() returns false, but the pid is kept, so
 * stop(), which the destructor also calls, still ends the daemon.
 */
#include "private_bus.h"

#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {
// The first line the daemon prints, or "" when none comes within the time.
std::string readLine(int fd, int timeoutMs)
{
    std::string line;
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, timeoutMs) == 1 && ::read(fd, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}
}  // namespace

PrivateBus::~PrivateBus() { stop(); }

bool PrivateBus::start()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_ = testsupport::spawnProcess({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, fds[1]);
    ::close(fds[1]);
    address_ = pid_ > 0 ? QString::fromStdString(readLine(fds[0], 10000)) : QString();
    ::close(fds[0]);
    return !address_.isEmpty();
}

void PrivateBus::stop()
{
    if (pid_ > 0)
        testsupport::stopProcess(pid_);
    pid_ = -1;
    address_.clear();
}
