// Starting and ending helper programs (parec, ffmpeg, curl, pactl) from tests, without a shell.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts argv[0] (looked up in PATH) with the given arguments. Its standard output goes to
// stdoutFd when that is >= 0, else to /dev/null; standard input and error go to /dev/null.
// Returns the child's pid, or -1 when it could not be started.
pid_t spawnProcess(const std::vector<std::string>& argv, int stdoutFd = -1);

// Ends a child started by spawnProcess by its pid (SIGTERM, then SIGKILL after graceMs) and
// reaps it. Returns its exit status as waitpid reports it, or -1.
int stopProcess(pid_t pid, int graceMs = 2000);

// Runs a program to completion and returns what it wrote to standard output; exitCode gets
// its exit code (-1 when it could not run or was killed).
std::string runProcess(const std::vector<std::string>& argv, int* exitCode = nullptr);

// Value of an environment variable, or "" when it is not set.
std::string envOr(const char* name, const std::string& fallback = {});

}  // namespace testsupport
