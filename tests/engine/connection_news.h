// What the engine told of its connection to the sound server, in order.
#pragma once

#include "engine.h"

#include <mutex>
#include <vector>

struct ConnectionNews {
    ConnectionNews() { BASS_SetOutputNotify(&ConnectionNews::note, this); }
    ~ConnectionNews() { BASS_SetOutputNotify(nullptr, nullptr); }
    ConnectionNews(const ConnectionNews&) = delete;
    ConnectionNews& operator=(const ConnectionNews&) = delete;

    static void note(bool connected, void* self)
    {
        auto* news = static_cast<ConnectionNews*>(self);
        std::lock_guard lock(news->mutex);
        news->told.push_back(connected);
    }
    std::vector<bool> all()
    {
        std::lock_guard lock(mutex);
        return told;
    }
    bool last(bool connected)
    {
        const auto t = all();
        return !t.empty() && t.back() == connected;
    }

    std::mutex mutex;
    std::vector<bool> told;
};
