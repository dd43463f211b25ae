// A session bus of the test's own: a dbus-daemon started for it and ended by its pid, so
// that tests running side by side never meet on one bus.
#pragma once

#include <QString>
#include <sys/types.h>

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon and waits (up to ~10 s) for its address.
    bool start();
    void stop();
    const QString& address() const { return address_; }

private:
    pid_t pid_ = -1;
    QString address_;
};
