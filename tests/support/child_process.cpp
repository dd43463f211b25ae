/*
 * Starts programs by fork and exec, with unused streams on /dev/null, and collects them with
 * waitpid. runProcess builds on spawnProcess and reads the output through a pipe. A pid taken from
 * spawnProcess directly is still to be reaped, for instance by stopProcess.
 */
#include "child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// Runs in the forked child: only async-signal-safe calls (the test process has threads).
[[noreturn]] void execChild(char* const* args, int devnull, int stdoutFd)
{
    ::dup2(devnull, 0);
    ::dup2(stdoutFd >= 0 ? stdoutFd : devnull, 1);
    ::dup2(devnull, 2);
    ::execvp(args[0], args);
    ::_exit(127);
}

}  // namespace

pid_t spawnProcess(const std::vector<std::string>& argv, int stdoutFd)
{
    if (argv.empty())
        return -1;
    // The pointers are made before the fork, since the child may not allocate; they stay valid as
    // long as argv.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t pid = ::fork();
    if (pid == 0)
        execChild(args.data(), devnull, stdoutFd);
    ::close(devnull);
    return pid;
}

int stopProcess(pid_t pid, int graceMs)
{
    // kill would take 0 or a negative pid as more than one process.
    if (pid <= 0)
        return -1;
    ::kill(pid, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (true) {
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return status;
        if (r < 0 && errno != EINTR)
            return -1;
        // The child is polled every 10 ms until the grace time is over; SIGKILL cannot be ignored,
        // so the wait after it may block.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            return ::waitpid(pid, &status, 0) == pid ? status : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string runProcess(const std::vector<std::string>& argv, int* exitCode)
{
    int fds[2];
    if (exitCode)
        *exitCode = -1;
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    // The parent's write end is closed right after the start, or read would never see the end of
    // the output.
    pid_t pid = spawnProcess(argv, fds[1]);
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    // Reading to the end before waitpid keeps a child with much output from blocking on a full
    // pipe.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && exitCode)
        *exitCode = WEXITSTATUS(status);
    return out;
}

std::string envOr(const char* name, const std::string& fallback)
{
    // A variable set to nothing gives an empty string, not the fallback.
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}

}  // namespace testsupport
