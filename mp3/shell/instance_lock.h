// Serialises first starts: a start that finds no player takes this lock, looks again, and
// keeps the lock until its own hand-off channel listens. Racing starts so wait for the one
// that becomes the player and hand their argument to it. Needs no Qt beyond its core.
#pragma once

#include <QString>

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Waits for the lock file beside the channel's socket; false when it cannot be opened or
    // was not free within the bound (the start then goes on without it).
    bool acquire(const QString& channel);
    // Hands the open lock over (to the player that opens the channel); -1 when not held.
    int take();
    void release();

    // Releases a lock taken with take().
    static void release(int fd);

private:
    int fd_ = -1;
};
