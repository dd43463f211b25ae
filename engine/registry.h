// The handles of the engine's streams: 32-bit, never 0, counted up so that a freed handle is
// not given out again soon. A handle that is not registered is stale: calls on it fail.
#pragma once

#include "channel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class Registry {
public:
    std::uint32_t add(std::shared_ptr<Channel> channel);
    std::shared_ptr<Channel> find(std::uint32_t handle) const;
    // Unregisters the channel and ends its threads; true when it was registered.
    bool remove(std::uint32_t handle);
    // Unregisters and ends every channel.
    void clear();
    std::vector<std::shared_ptr<Channel>> all() const;
    std::uint32_t newSyncId();

private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, std::shared_ptr<Channel>> channels_;
    std::uint32_t next_ = 0;
    std::uint32_t nextSync_ = 0;
};

Registry& registry();
