/*
 * Registers the player on the session bus and keeps its clients up to date. Notices from the
 * window, the engine bridge and the controls end in refreshSoon, which folds them into one queued
 * refresh. That refresh compares a new snapshot with the one last shown, sends the differences,
 * and compares the song's position with where undisturbed playing would have brought it. Tags of a
 * new song are requested on the way and come back later through a callback that refreshes once
 * more.
 */
#include "shell/mpris_service.h"

#include "shell/mpris_player.h"
#include "shell/mpris_root.h"
#include "shell/mpris_tags.h"

#include "playback/engine_bridge.h"
#include "state/TForm1.h"

#include <QAbstractItemModel>
#include <QDBusMessage>
#include <QListWidget>
#include <QSlider>
#include <cstdlib>
#include <utility>

namespace {
// A position further than this from where playing on would have brought it is a jump.
constexpr std::int64_t kJumpUs = 1000000;
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
}  // namespace

std::unique_ptr<MprisService> MprisService::publish(TForm1& form, const QDBusConnection& bus)
{
    if (!bus.isConnected())
        return nullptr;
    // The window is watched only after registration succeeded; on failure the unique_ptr deletes
    // the half-set-up service.
    std::unique_ptr<MprisService> service(new MprisService(form, bus));
    if (!service->registerOnBus())
        return nullptr;
    service->watchForm();
    return service;
}

MprisService::MprisService(TForm1& form, const QDBusConnection& bus)
    : form_(form), bus_(bus), view_(form)
{
    // The reader delivers this callback on the service's own thread, so it may touch view_ without
    // a lock.
    tags_ = std::make_unique<MprisTagReader>(this, [this](std::uint32_t handle, const MprisSongTags& tags) {
        view_.setSongTags(handle, tags);
        refresh();
    });
    // The adaptors have to exist before registerOnBus exports them. They are children of this
    // object, which deletes them.
    new MprisRootAdaptor(this);
    player_ = new MprisPlayerAdaptor(this);
    // The starting state is the baseline: the first refresh signals what has changed since here.
    shown_ = view_.snapshot();
    notePosition(view_.positionUs());
}

MprisService::~MprisService()
{
    // The name is given up only if the path still belongs to this object, so a service that failed
    // to register does not take the name from its holder.
    if (bus_.objectRegisteredAt(QLatin1String(kMprisObjectPath)) == this) {
        bus_.unregisterService(QLatin1String(kMprisServiceName));
        bus_.unregisterObject(QLatin1String(kMprisObjectPath));
    }
}

bool MprisService::registerOnBus()
{
    // The object goes first, so that a client which sees the name appear can call it at once. If
    // the name is refused, the object is taken back.
    if (!bus_.registerObject(QLatin1String(kMprisObjectPath), this, QDBusConnection::ExportAdaptors))
        return false;
    if (bus_.registerService(QLatin1String(kMprisServiceName)))
        return true;
    bus_.unregisterObject(QLatin1String(kMprisObjectPath));
    return false;
}

void MprisService::watchForm()
{
    connect(&form_, &TForm1::zustand_geaendert, this, &MprisService::refreshSoon);
    // The engine's news, after the window took them in. A station's titles are read as the
    // title line takes them (zustand_geaendert), at most ten a second.
    const EngineBridge& bridge = form_.engineBridge();
    connect(&bridge, &EngineBridge::songEnded, this, &MprisService::refreshSoon);
    connect(&bridge, &EngineBridge::stationConnected, this, &MprisService::refreshSoon);
    connect(&bridge, &EngineBridge::stationFailed, this, &MprisService::refreshSoon);
    connect(&bridge, &EngineBridge::outputChanged, this, &MprisService::refreshSoon);
    connect(&bridge, &EngineBridge::positionJumped, this, [this] {
        // The flag makes the next refresh signal even a jump shorter than kJumpUs.
        jumped_ = true;
        refreshSoon();
    });
    connect(form_.volumeTB, &QSlider::valueChanged, this, &MprisService::refreshSoon);
    // Next and Previous follow the playlist's rows and selection, Play the station list's.
    for (QListWidget* list : {form_.songLB, form_.radiosenderLB}) {
        connect(list, &QListWidget::currentRowChanged, this, &MprisService::refreshSoon);
        const QAbstractItemModel* rows = list->model();
        connect(rows, &QAbstractItemModel::rowsInserted, this, &MprisService::refreshSoon);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, &MprisService::refreshSoon);
        connect(rows, &QAbstractItemModel::rowsMoved, this, &MprisService::refreshSoon);
        connect(rows, &QAbstractItemModel::modelReset, this, &MprisService::refreshSoon);
        connect(rows, &QAbstractItemModel::dataChanged, this, &MprisService::refreshSoon);
    }
}

void MprisService::refreshSoon()
{
    if (std::exchange(refreshQueued_, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before refreshing, so that a change raised during the refresh queues another one
        // instead of being lost.
        refreshQueued_ = false;
        refresh();
    }, Qt::QueuedConnection);
}

void MprisService::refresh()
{
    // The snapshot must come before songWantingTags: taking it records the handle and path of a
    // newly started song, which that method then checks.
    const MprisSnapshot now = view_.snapshot();
    if (const auto song = view_.songWantingTags())
        tags_->read(song->handle, song->path);
    const QVariantMap changed = mprisChangedProperties(shown_, now);
    // A changed track begins at its own position, which clients learn from the metadata, so it
    // does not count as a jump.
    const bool sameTrack = now.track.id == shown_.track.id && !now.track.id.isEmpty();
    const bool wasPlaying = shown_.playbackStatus == QLatin1String("Playing");
    shown_ = now;
    if (!changed.isEmpty()) {
        QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kMprisObjectPath),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // The empty list stands for invalidated properties: the new values are all sent along.
        // Qt's adaptors do not send this signal by themselves.
        signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
        bus_.send(signal);
    }
    const std::int64_t position = view_.positionUs();
    // If the song played on from 30 s for 2.5 s, 32.5 s is expected: 32.6 s passes as normal, 40 s
    // is signalled. If it was not playing, the old position itself is expected.
    const std::int64_t expected = lastPositionUs_ + (wasPlaying ? sinceLastPosition_.nsecsElapsed() / 1000 : 0);
    const bool jumped = std::exchange(jumped_, false);
    if (sameTrack && (jumped || std::llabs(position - expected) > kJumpUs))
        emit player_->Seeked(position);
    notePosition(position);
}

void MprisService::noteSeek()
{
    // The pending flag is dropped because the signal below already covers that jump.
    jumped_ = false;
    const std::int64_t position = view_.positionUs();
    emit player_->Seeked(position);
    notePosition(position);
}

void MprisService::notePosition(std::int64_t positionUs)
{
    lastPositionUs_ = positionUs;
    sinceLastPosition_.restart();
}
