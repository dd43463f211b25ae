#include "engine_start.h"

#include "engine.h"

EngineStart::~EngineStart()
{
    if (thread_.joinable())
        thread_.join();
}

void EngineStart::run()
{
    if (thread_.joinable())
        return;
    thread_ = std::thread([this] {
        const bool ok = BASS_Init(-1, 44100, 0, nullptr, nullptr);
        const Result r{ok, ok ? BASS_OK : BASS_ErrorGetCode()};
        {
            std::lock_guard lock(mutex_);
            result_ = r;
        }
        emit finished(r.ok, r.fehler);
    });
}

std::optional<EngineStart::Result> EngineStart::result() const
{
    std::lock_guard lock(mutex_);
    return result_;
}
