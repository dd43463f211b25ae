/*
 * Maps handles to shared channels under one mutex. find() returns shared ownership, so a channel
 * removed right afterwards stays alive for that caller. remove() and clear() take entries out
 * under the lock and shut them down after releasing it.
 */
#include "handle_table.h"

std::uint32_t HandleTable::add(std::shared_ptr<Channel> channel)
{
    std::lock_guard lock(mutex_);
    do {
        ++next_;
    } while (next_ == 0 || channels_.count(next_));
    {
        std::lock_guard channelLock(channel->mutex);  // a stream's thread may read it already
        channel->handle = next_;
    }
    channels_[next_] = std::move(channel);
    return next_;
}

std::shared_ptr<Channel> HandleTable::find(std::uint32_t handle) const
{
    std::lock_guard lock(mutex_);
    auto it = channels_.find(handle);
    return it == channels_.end() ? nullptr : it->second;
}

bool HandleTable::remove(std::uint32_t handle)
{
    // Declared outside the locked block, so that neither shutdown() nor a final release runs with
    // the table locked.
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(mutex_);
        auto it = channels_.find(handle);
        if (it == channels_.end())
            return false;
        channel = std::move(it->second);
        channels_.erase(it);
    }
    channel->shutdown();
    return true;
}

void HandleTable::clear()
{
    std::map<std::uint32_t, std::shared_ptr<Channel>> gone;
    {
        std::lock_guard lock(mutex_);
        gone.swap(channels_);
    }
    for (auto& [handle, channel] : gone)
        channel->shutdown();
}

std::uint32_t HandleTable::newSyncId()
{
    std::lock_guard lock(mutex_);
    // An id that wraps to 0 is counted on to 1.
    return ++nextSync_ ? nextSync_ : ++nextSync_;
}

HandleTable& handleTable()
{
    static HandleTable instance;
    return instance;
}
