// Collects what BASS_SYNC_META delivers, from whichever thread calls it.
#pragma once

#include "engine.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Keeps each delivered text together with its channel and thread, so that a test can ask about
// them while deliveries go on. sync is the callback and finds its recorder through the user
// pointer. The three lists grow together under one mutex, so the same index in each describes one
// delivery.
class MetaRecorder {
public:
    static void sync(std::uint32_t, std::uint32_t channel, const char* data, void* user)
    {
        auto* self = static_cast<MetaRecorder*>(user);
        std::lock_guard lock(self->mutex_);
        self->texts_.push_back(data ? data : "(null)");
        self->channels_.push_back(channel);
        self->threads_.push_back(std::this_thread::get_id());
    }
    bool received(const std::string& text)
    {
        std::lock_guard lock(mutex_);
        for (const auto& t : texts_)
            if (t == text)
                return true;
        return false;
    }
    // Returns a copy, which stays valid while more texts arrive.
    std::vector<std::string> texts()
    {
        std::lock_guard lock(mutex_);
        return texts_;
    }
    // Also true when nothing was recorded, so check received first.
    bool allFrom(std::uint32_t channel, std::thread::id notThread)
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < texts_.size(); ++i)
            if (channels_[i] != channel || threads_[i] == notThread)
                return false;
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::vector<std::uint32_t> channels_;
    std::vector<std::thread::id> threads_;
};
