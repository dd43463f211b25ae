// The newest meta text of a radio stream, on its way from the engine's thread to the
// window's thread. A post while a delivery is pending replaces the text it will carry.
#pragma once

#include <QByteArray>
#include <mutex>

class TitlePost {
public:
    // Keeps the text; true when no delivery is pending, so the caller must queue one.
    bool post(QByteArray meta)
    {
        const std::lock_guard lock(mutex_);
        latest_ = std::move(meta);
        const bool queue = !pending_;
        pending_ = true;
        return queue;
    }

    // The newest text; a later post queues a new delivery.
    QByteArray take()
    {
        const std::lock_guard lock(mutex_);
        pending_ = false;
        return std::move(latest_);
    }

private:
    std::mutex mutex_;
    QByteArray latest_;
    bool pending_ = false;
};
