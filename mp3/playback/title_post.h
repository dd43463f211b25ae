// The newest meta text of a radio stream, on its way from the engine's thread to the
// window's thread. A post while a delivery is pending replaces the text it will carry.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <mutex>
#include <utility>

class TitlePost {
public:
    struct Title {
        std::uint32_t channel = 0;
        QByteArray meta;
    };

    // Keeps the text; true when no delivery is pending, so the caller must queue one.
    bool post(std::uint32_t channel, QByteArray meta)
    {
        const std::lock_guard lock(mutex_);
        latest_ = Title{channel, std::move(meta)};
        const bool queue = !pending_;
        pending_ = true;
        return queue;
    }

    // The newest text; a later post queues a new delivery.
    Title take()
    {
        const std::lock_guard lock(mutex_);
        pending_ = false;
        return std::exchange(latest_, Title{});
    }

private:
    std::mutex mutex_;
    Title latest_;
    bool pending_ = false;
};
