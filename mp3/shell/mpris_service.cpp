#include "shell/mpris_service.h"

#include "shell/mpris_player.h"
#include "shell/mpris_root.h"
#include "shell/mpris_tags.h"

#include <QDBusMessage>
#include <QTimer>
#include <cstdlib>

namespace {
// The window's state is read this often; only changes are signalled.
constexpr int kPollMs = 500;
// A position further than this from where playing on would have brought it is a jump.
constexpr std::int64_t kJumpUs = 1000000;
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
}  // namespace

std::unique_ptr<MprisService> MprisService::publish(TForm1& form, const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return nullptr;
    std::unique_ptr<MprisService> service(new MprisService(form, bus));
    if (!service->registerOnBus())
        return nullptr;
    service->poll_->start();
    return service;
}

MprisService::MprisService(TForm1& form, const QDBusConnection& bus)
    : form_(form), bus_(bus), view_(form), poll_(new QTimer(this))
{
    tags_ = std::make_unique<MprisTagReader>(this, [this](std::uint32_t handle, const MprisSongTags& tags) {
        view_.setSongTags(handle, tags);
        refresh();
    });
    new MprisRootAdaptor(this);
    player_ = new MprisPlayerAdaptor(this);
    shown_ = view_.snapshot();
    notePosition(view_.positionUs());
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &MprisService::refresh);
}

MprisService::~MprisService()
{
    if (bus_.objectRegisteredAt(QLatin1String(kMprisObjectPath)) == this) {
        bus_.unregisterService(QLatin1String(kMprisServiceName));
        bus_.unregisterObject(QLatin1String(kMprisObjectPath));
    }
}

bool MprisService::registerOnBus()
{
    if (!bus_.registerObject(QLatin1String(kMprisObjectPath), this, QDBusConnection::ExportAdaptors))
        return false;
    if (bus_.registerService(QLatin1String(kMprisServiceName)))
        return true;
    bus_.unregisterObject(QLatin1String(kMprisObjectPath));
    return false;
}

void MprisService::refresh()
{
    const MprisSnapshot now = view_.snapshot();
    if (const auto song = view_.songWantingTags())
        tags_->read(song->handle, song->path);
    const QVariantMap changed = mprisChangedProperties(shown_, now);
    const bool sameTrack = now.track.id == shown_.track.id && !now.track.id.isEmpty();
    const bool wasPlaying = shown_.playbackStatus == QLatin1String("Playing");
    shown_ = now;
    if (!changed.isEmpty()) {
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kMprisObjectPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
        bus_.send(signal);
    }
    const std::int64_t position = view_.positionUs();
    const std::int64_t expected = lastPositionUs_ + (wasPlaying ? sinceLastPosition_.nsecsElapsed() / 1000 : 0);
    if (sameTrack && std::llabs(position - expected) > kJumpUs)
        emit player_->Seeked(position);
    notePosition(position);
}

void MprisService::noteSeek()
{
    const std::int64_t position = view_.positionUs();
    emit player_->Seeked(position);
    notePosition(position);
}

void MprisService::notePosition(std::int64_t positionUs)
{
    lastPositionUs_ = positionUs;
    sinceLastPosition_.restart();
}
