// The handles of the engine's streams: 32-bit, never 0, counted up so that a freed handle is
// not given out again soon. A handle that is not registered is stale: calls on it fail.
#pragma once

#include "channel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class HandleTable {
public:
    std::uint32_t add(std::shared_ptr<Channel> channel);
    std::shared_ptr<Channel> find(std::uint32_t handle) const;
    // Unregisters the channel and ends its threads; true when it was registered.
    bool remove(std::uint32_t handle);
    // Unregisters and ends every channel.
    void clear();
    // Calls `visit(Channel&)` for every channel with the table locked: no copy of the list,
    // and no channel can be released on the caller's thread meanwhile.
    template <class Visit>
    void forEach(Visit visit) const
    {
        std::lock_guard lock(mutex_);
        for (const auto& entry : channels_)
            visit(*entry.second);
    }
    // Calls `visit(Channel&)`, with the channel's lock held, for every played channel that
    // sounds (playing, or draining what it played).
    template <class Visit>
    void forEachSounding(Visit visit) const
    {
        forEach([&](Channel& c) {
            if (c.decoding())
                return;
            std::lock_guard lock(c.mutex);
            if (c.state == Channel::State::Playing || c.state == Channel::State::Draining)
                visit(c);
        });
    }
    std::uint32_t newSyncId();

private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, std::shared_ptr<Channel>> channels_;
    std::uint32_t next_ = 0;
    std::uint32_t nextSync_ = 0;
};

HandleTable& handleTable();
