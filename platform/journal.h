// Writes log lines to the systemd journal through its native protocol: one datagram of
// fields per line on the journal's socket.
#pragma once

#include <string>

class Journal {
public:
    static constexpr const char* kSocket = "/run/systemd/journal/socket";

    // Connects to the journal's socket; ok() is false when no journal runs there.
    explicit Journal(const std::string& socketPath = kSocket);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool ok() const { return fd_ >= 0; }
    // `priority`: syslog's 0 (emergency) to 7 (debug). False when the journal did not take it.
    bool send(int priority, const std::string& category, const std::string& message) const;

private:
    int fd_ = -1;
};
