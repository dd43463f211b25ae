#include "shell/mpris_view.h"

#include "state/TForm1.h"

#include "engine.h"
#include "file_name.h"

#include <QDBusObjectPath>
#include <QListWidget>
#include <QSlider>
#include <QUrl>
#include <cmath>

namespace {
std::int64_t microseconds(double seconds)
{
    return seconds > 0 && std::isfinite(seconds) ? static_cast<std::int64_t>(std::nearbyint(seconds * 1e6)) : 0;
}

QString trackId(const char* kind, std::uint32_t handle)
{
    return QStringLiteral("/org/mpris/MediaPlayer2/mp3/%1/%2").arg(QLatin1String(kind)).arg(handle);
}

// A file:// URL that percent-encodes the path's bytes.
QString fileUrl(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(fileNameBytes(path), "/"));
}
}  // namespace

QVariantMap mprisMetadata(const MprisTrack& track)
{
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(track.id.isEmpty() ? QString::fromLatin1(kMprisNoTrack) : track.id)));
    if (track.id.isEmpty())
        return map;
    map.insert(QStringLiteral("xesam:title"), track.title);
    map.insert(QStringLiteral("xesam:url"), track.url);
    if (track.lengthUs > 0)
        map.insert(QStringLiteral("mpris:length"), qint64(track.lengthUs));
    return map;
}

QVariantMap mprisChangedProperties(const MprisSnapshot& before, const MprisSnapshot& after)
{
    QVariantMap changed;
    auto note = [&changed](const char* name, bool differs, const QVariant& value) {
        if (differs)
            changed.insert(QLatin1String(name), value);
    };
    note("PlaybackStatus", before.playbackStatus != after.playbackStatus, after.playbackStatus);
    note("Metadata", before.track != after.track, mprisMetadata(after.track));
    note("CanGoNext", before.canGoNext != after.canGoNext, after.canGoNext);
    note("CanGoPrevious", before.canGoPrevious != after.canGoPrevious, after.canGoPrevious);
    note("CanPlay", before.canPlay != after.canPlay, after.canPlay);
    note("CanPause", before.canPause != after.canPause, after.canPause);
    note("CanSeek", before.canSeek != after.canSeek, after.canSeek);
    note("Volume", before.volume != after.volume, after.volume);
    return changed;
}

bool MprisView::songPlaying() const { return BASS_ChannelIsActive(form_.songkanal()) == BASS_ACTIVE_PLAYING; }

bool MprisView::radioPlaying() const { return BASS_ChannelIsActive(form_.radiokanal()) == BASS_ACTIVE_PLAYING; }

// In radio mode the Play button reconnects the station; a paused song waits for MP3 mode.
bool MprisView::songPaused() const
{
    return !form_.radiomodus() && BASS_ChannelIsActive(form_.songkanal()) == BASS_ACTIVE_PAUSED;
}

void MprisView::noteStopped() { stoppedSong_ = form_.songkanal(); }

bool MprisView::songStopped() const
{
    return stoppedSong_ != 0 && stoppedSong_ == form_.songkanal() && songPaused() && BASS_ChannelGetPosition(form_.songkanal()) == 0;
}

bool MprisView::canPlay() const
{
    if (form_.radiomodus())
        return form_.radiosenderLB->currentRow() >= 0;
    return songPlaying() || songPaused();
}

bool MprisView::canPause() const { return form_.radiomodus() ? radioPlaying() : songPlaying(); }

bool MprisView::canSeek() const
{
    // Schluss mode gives the slider another scale; a station has no place to move to.
    return !radioPlaying() && (songPlaying() || songPaused()) && form_.spielstatus() != Spielstatus::schluss && form_.songlaenge() > 0;
}

std::int64_t MprisView::positionUs() const
{
    if (radioPlaying() || !(songPlaying() || songPaused()))
        return 0;
    const std::uint64_t bytes = BASS_ChannelGetPosition(form_.songkanal());
    return bytes == BASS_FAILURE64 ? 0 : microseconds(BASS_ChannelBytes2Seconds(form_.songkanal(), bytes));
}

MprisTrack MprisView::songTrack()
{
    if (form_.songkanal() != songHandle_) {
        songHandle_ = form_.songkanal();
        const int row = form_.songindex();
        const PlaylistRows& zeilen = form_.playlist();
        const bool known = row >= 0 && row < zeilen.count();
        songTitle_ = known ? zeilen.text(row) : QString();
        songPath_ = known ? zeilen.pfad(row) : QString();
    }
    const double seconds = BASS_ChannelBytes2Seconds(form_.songkanal(), form_.songlaenge());
    return MprisTrack{trackId("song", songHandle_), songTitle_, fileUrl(songPath_),
                      microseconds(seconds)};
}

MprisTrack MprisView::stationTrack() const
{
    QString title = TForm1::titel_aus_tags(BASS_ChannelGetTags(form_.radiokanal(), BASS_TAG_META)).trimmed();
    if (title.isEmpty())
        title = form_.sendername();
    return MprisTrack{trackId("station", form_.radiokanal()), title, form_.sender_url(), 0};
}

MprisSnapshot MprisView::snapshot()
{
    MprisSnapshot s;
    const bool radio = radioPlaying();
    const bool song = songPlaying();
    s.playbackStatus = radio || song                    ? QStringLiteral("Playing")
                       : songPaused() && !songStopped() ? QStringLiteral("Paused")
                                                        : QStringLiteral("Stopped");
    // Nothing is heard without the sound server: a song holds where it was cut.
    if (form_.tonausgabe_fehlt() && s.playbackStatus == QLatin1String("Playing"))
        s.playbackStatus = song ? QStringLiteral("Paused") : QStringLiteral("Stopped");
    if (radio)
        s.track = stationTrack();
    else if (s.playbackStatus != QLatin1String("Stopped"))
        s.track = songTrack();
    const int row = form_.songLB->currentRow();
    s.canGoNext = form_.spielstatus() == Spielstatus::song && row >= 0 && row < form_.songLB->count() - 1;
    s.canGoPrevious = form_.spielstatus() == Spielstatus::song && row >= 1;
    s.canPlay = canPlay();
    s.canPause = canPause();
    s.canSeek = canSeek();
    s.volume = form_.volumeTB->value() / 100.0;
    return s;
}
