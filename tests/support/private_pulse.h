// A sound server of the test's own (PulseAudio with a null sink as its default sink, in a
// private runtime folder), for tests that kill and restart it: the other tests run beside
// them on the shared one.
//
//   PrivatePulse pulse;
//   ASSERT_TRUE(pulse.start());
//   PulseServerOfProcess use(pulse);   // this process and its children talk to it
//   pulse.kill(); ... pulse.start();
#pragma once

#include <string>
#include <sys/types.h>

namespace testsupport {

class PrivatePulse {
public:
    PrivatePulse();
    ~PrivatePulse();
    PrivatePulse(const PrivatePulse&) = delete;
    PrivatePulse& operator=(const PrivatePulse&) = delete;

    // Starts the server (again) on the same socket; true once it answers.
    bool start();
    // Ends it at once with SIGKILL, as a crash does: its socket file stays behind.
    void kill();
    bool running() const { return pid_ > 0; }
    // The value of PULSE_SERVER for it.
    std::string server() const { return "unix:" + runtime_ + "/pulse/native"; }
    const std::string& runtimeFolder() const { return runtime_; }

private:
    std::string folder_;
    std::string runtime_;
    pid_t pid_ = -1;
};

// Points PULSE_SERVER of this process at a server for its lifetime (set it before the engine
// is initialised: the engine reads it then).
class PulseServerOfProcess {
public:
    explicit PulseServerOfProcess(const PrivatePulse& pulse);
    ~PulseServerOfProcess();
    PulseServerOfProcess(const PulseServerOfProcess&) = delete;
    PulseServerOfProcess& operator=(const PulseServerOfProcess&) = delete;

private:
    std::string saved_;
    bool wasSet_ = false;
};

}  // namespace testsupport
