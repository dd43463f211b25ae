#include "playback/engine_bridge.h"

#include "engine.h"
#include "playback/title_post.h"
#include "playback/title_text.h"
#include "serial_worker.h"

#include <QMetaObject>
#include <algorithm>
#include <map>
#include <mutex>
#include <unistd.h>
#include <utility>

// What the engine's threads share with the window's: a call posts to the bridge only while
// the link is open; close() shuts it under the same lock, so that no post starts after it.
struct EngineBridge::Link {
    // A stream on its way to the window: freed unless it was taken, also when the bridge
    // closes before it is fetched.
    class CarriedStream {
    public:
        explicit CarriedStream(std::uint32_t channel) : channel_(channel) {}
        ~CarriedStream()
        {
            if (channel_)
                BASS_StreamFree(channel_);
        }
        CarriedStream(const CarriedStream&) = delete;
        CarriedStream& operator=(const CarriedStream&) = delete;
        std::uint32_t take() { return std::exchange(channel_, 0); }

    private:
        std::uint32_t channel_;
    };

    EngineBridge* bridge;
    std::mutex mutex;
    bool open = true;
    TitlePost titles;
    // Opened files on their way to the window, by parcel number: the event that fetches one
    // carries only its number, so that the stream passes under the lock.
    std::map<std::uint64_t, std::unique_ptr<CarriedStream>> parcels;
    std::uint64_t lastParcel = 0;

    // Runs `post(bridge)` unless the link is shut; true when it ran.
    template <class Post>
    bool whileOpen(Post post)
    {
        const std::lock_guard lock(mutex);
        if (!open)
            return false;
        post(bridge);
        return true;
    }
};

namespace {
// The handle names no stream any more.
bool stale(std::uint32_t channel)
{
    return BASS_ChannelIsActive(channel) == BASS_ACTIVE_STOPPED && BASS_ErrorGetCode() == BASS_ERROR_HANDLE;
}
}  // namespace

EngineBridge::EngineBridge(QObject* parent) : QObject(parent), link_(std::make_unique<Link>())
{
    link_->bridge = this;
}

EngineBridge::~EngineBridge() { close(); }

void* EngineBridge::token() const { return link_.get(); }

void EngineBridge::close()
{
    if (closed_)
        return;
    closed_ = true;
    {
        const std::lock_guard lock(link_->mutex);
        link_->open = false;
    }
    // A file being opened finishes and frees its stream; the queued ones are dropped, and the
    // streams still on their way are freed.
    if (opener_)
        opener_->cancel();
    std::map<std::uint64_t, std::unique_ptr<Link::CarriedStream>> parcels;
    {
        const std::lock_guard lock(link_->mutex);
        parcels.swap(link_->parcels);
    }
    if (watchingOutput_)
        BASS_SetOutputNotify(nullptr, nullptr);
    watchingOutput_ = false;
    // Once each is freed, the engine calls none of its callbacks any more; a stale handle still
    // drops an end call the engine had queued for it.
    for (const Watched& w : std::exchange(watched_, {}))
        BASS_StreamFree(w.channel);
}

void EngineBridge::remember(std::uint32_t channel, bool endWatched)
{
    std::erase_if(watched_, [](const Watched& w) { return (!w.endWatched || w.endDelivered) && stale(w.channel); });
    auto it = std::find_if(watched_.begin(), watched_.end(), [&](const Watched& w) { return w.channel == channel; });
    if (it == watched_.end())
        watched_.push_back(Watched{channel, endWatched, false});
    else if (endWatched)
        it->endWatched = true, it->endDelivered = false;
}

bool EngineBridge::watchTitles(std::uint32_t channel)
{
    if (closed_ || !BASS_ChannelSetSync(channel, BASS_SYNC_META, 0, &EngineBridge::onMeta, link_.get()))
        return false;
    remember(channel, false);
    return true;
}

bool EngineBridge::watchEnd(std::uint32_t channel)
{
    if (closed_ || !BASS_ChannelSetSync(channel, BASS_SYNC_END, 0, &EngineBridge::onEnd, link_.get()))
        return false;
    remember(channel, true);
    return true;
}

std::uint32_t EngineBridge::connectStation(const QByteArray& url, std::uint32_t flags)
{
    if (closed_)
        return 0;
    const std::uint32_t channel = BASS_StreamConnectURL(url.constData(), flags, &EngineBridge::onReady, link_.get());
    if (channel)
        remember(channel, false);
    return channel;
}

void EngineBridge::watchOutput()
{
    if (closed_)
        return;
    BASS_SetOutputNotify(&EngineBridge::onOutput, link_.get());
    watchingOutput_ = true;
}

void EngineBridge::openFile(std::uint32_t request, const QByteArray& path)
{
    if (closed_)
        return;
    if (!opener_)
        opener_ = std::make_unique<SerialWorker>();
    opener_->post([link = link_.get(), request, path] {
        std::uint32_t channel = 0;
        if (access(path.constData(), F_OK) == 0)
            channel = BASS_StreamCreateFile(false, path.constData(), 0, 0, BASS_STREAM_AUTOFREE);
        auto carried = std::make_unique<Link::CarriedStream>(channel);
        link->whileOpen([&](EngineBridge* bridge) {
            const std::uint64_t parcel = ++link->lastParcel;
            link->parcels.emplace(parcel, std::move(carried));
            QMetaObject::invokeMethod(bridge, [bridge, request, parcel] { bridge->deliverFile(request, parcel); },
                                      Qt::QueuedConnection);
        });
        // Not handed over (the bridge closed): `carried` frees the stream here.
    });
}

void EngineBridge::deliverFile(std::uint32_t request, std::uint64_t parcel)
{
    std::unique_ptr<Link::CarriedStream> carried;
    {
        const std::lock_guard lock(link_->mutex);
        const auto it = link_->parcels.find(parcel);
        if (it == link_->parcels.end())
            return;
        carried = std::move(it->second);
        link_->parcels.erase(it);
    }
    if (!closed_)
        emit fileOpened(request, carried->take());
}

void EngineBridge::freeStream(std::uint32_t channel)
{
    if (!channel)
        return;
    BASS_StreamFree(channel);
    std::erase_if(watched_, [&](const Watched& w) { return w.channel == channel; });
}

void EngineBridge::announceJump(std::uint32_t channel, double seconds)
{
    if (!closed_)
        emit positionJumped(channel, seconds);
}

void EngineBridge::deliverTitle()
{
    const TitlePost::Title title = link_->titles.take();
    if (!closed_)
        emit titleChanged(title.channel, streamTitle(title.meta.constData()));
}

void EngineBridge::deliverEnd(std::uint32_t channel)
{
    for (Watched& w : watched_)
        if (w.channel == channel)
            w.endDelivered = true;
    if (!closed_)
        emit songEnded(channel);
}

void EngineBridge::deliverStation(std::uint32_t channel, bool ok, int error)
{
    if (closed_)
        return;
    if (ok)
        emit stationConnected(channel);
    else
        emit stationFailed(channel, error);
}

// ---- On the engine's threads: only hand the news to the window's thread. ----

void EngineBridge::onMeta(std::uint32_t, std::uint32_t channel, const char* data, void* user)
{
    auto* link = static_cast<Link*>(user);
    // One delivery is pending at most; it carries the newest text.
    if (!link->titles.post(channel, data ? QByteArray(data) : QByteArray()))
        return;
    link->whileOpen([](EngineBridge* bridge) {
        QMetaObject::invokeMethod(bridge, [bridge] { bridge->deliverTitle(); }, Qt::QueuedConnection);
    });
}

void EngineBridge::onEnd(std::uint32_t, std::uint32_t channel, const char*, void* user)
{
    static_cast<Link*>(user)->whileOpen([channel](EngineBridge* bridge) {
        QMetaObject::invokeMethod(bridge, [bridge, channel] { bridge->deliverEnd(channel); }, Qt::QueuedConnection);
    });
}

void EngineBridge::onReady(std::uint32_t channel, bool ok, void* user)
{
    // Read here: the cause of a failure is kept for the thread that failed.
    const int error = ok ? BASS_OK : BASS_ErrorGetCode();
    static_cast<Link*>(user)->whileOpen([&](EngineBridge* bridge) {
        QMetaObject::invokeMethod(
            bridge, [bridge, channel, ok, error] { bridge->deliverStation(channel, ok, error); }, Qt::QueuedConnection);
    });
}

void EngineBridge::onOutput(bool connected, void* user)
{
    static_cast<Link*>(user)->whileOpen([connected](EngineBridge* bridge) {
        QMetaObject::invokeMethod(
            bridge, [bridge, connected] { if (!bridge->closed_) emit bridge->outputChanged(connected); }, Qt::QueuedConnection);
    });
}
