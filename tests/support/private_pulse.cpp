/*
 * Runs a PulseAudio server of the test's own, with a null sink as its only output, so that tests
 * can take the sound server away. The constructor prepares a temporary folder with the server's
 * configuration, start() launches the server and asks it through pactl until it answers, and
 * kill() ends it abruptly. PulseServerOfProcess points this process at such a server for as long
 * as it lives.
 */
#include "private_pulse.h"

#include "child_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

PrivatePulse::PrivatePulse()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mp3-pulse-XXXXXX").string();
    // mkdtemp writes the real name into pattern. On failure folder_ stays empty, which makes
    // start() return false and leaves the destructor nothing to remove.
    if (::mkdtemp(pattern.data()) == nullptr)
        return;
    folder_ = pattern;
    runtime_ = folder_ + "/runtime";
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    std::ofstream(folder_ + "/pulse.pa") << "load-module module-native-protocol-unix auth-anonymous=1\n"
                                            "load-module module-null-sink sink_name=ci_null rate=44100 channels=2\n"
                                            "set-default-sink ci_null\n"
                                            "set-default-source ci_null.monitor\n";
}

PrivatePulse::~PrivatePulse()
{
    if (pid_ > 0)
        stopProcess(pid_);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool PrivatePulse::start()
{
    // A server already started is kept, not doubled.
    if (folder_.empty() || pid_ > 0)
        return pid_ > 0;
    // Off the session bus: a second server there would find the bus name taken and end.
    pid_ = spawnProcess({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "DISPLAY", "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + folder_, "pulseaudio", "--daemonize=no", "-n",
                         "-F", folder_ + "/pulse.pa", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
                         "--log-target=file:" + folder_ + "/pulse.log"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int code = -1;
        runProcess({"env", "PULSE_SERVER=" + server(), "pactl", "info"}, &code);
        if (code == 0)
            return true;
        int status = 0;
        // The server ended by itself and is reaped here, so its pid is dropped and not signalled
        // later.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void PrivatePulse::kill()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // Waiting makes sure the server is gone when kill() returns, and leaves no zombie.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

PulseServerOfProcess::PulseServerOfProcess(const PrivatePulse& pulse)
{
    if (const char* old = std::getenv("PULSE_SERVER")) {
        // Copied before setenv, which may make the pointer from getenv invalid. wasSet_ tells a
        // variable set to nothing from one not set.
        saved_ = old;
        wasSet_ = true;
    }
    ::setenv("PULSE_SERVER", pulse.server().c_str(), 1);
}

PulseServerOfProcess::~PulseServerOfProcess()
{
    if (wasSet_)
        ::setenv("PULSE_SERVER", saved_.c_str(), 1);
    else
        ::unsetenv("PULSE_SERVER");
}

}  // namespace testsupport
