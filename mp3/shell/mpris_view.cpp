/*
 * Works out what the media controls show from the window's state and the engine's channels.
 * snapshot() decides the play state, builds the matching track and asks what the buttons can do.
 * For a song, it remembers the title and path its playlist row had when the stream was first seen;
 * tags are requested and accepted by that stream's handle, so they depend on a snapshot having
 * been taken. The free functions turn a track, or the difference between two snapshots, into D-Bus
 * property maps.
 */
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
// Negative, infinite and NaN values all become 0, which stands for an unknown length or the start;
// 1.5 gives 1500000.
std::int64_t microseconds(double seconds)
{
    return seconds > 0 && std::isfinite(seconds) ? static_cast<std::int64_t>(std::nearbyint(seconds * 1e6)) : 0;
}

// The handle gives a restarted song a new id, and the kind keeps songs and stations apart: song 5
// ends in "/song/5".
QString trackId(const char* kind, std::uint32_t handle)
{
    return QStringLiteral("/org/mpris/MediaPlayer2/mp3/%1/%2").arg(QLatin1String(kind)).arg(handle);
}

// A file:// URL that percent-encodes the path's bytes.
QString fileUrl(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QStringLiteral("file://") + QString::fromLatin1(fileNameBytes(path).toPercentEncoding("/"));
}
}  // namespace

QVariantMap mprisMetadata(const MprisTrack& track)
{
    QVariantMap map;
    // The track id is present even without a track, and is then the map's one entry. Further down,
    // unknown values are left out rather than sent as 0 or empty.
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath(track.id.isEmpty() ? QString::fromLatin1(kMprisNoTrack) : track.id)));
    if (track.id.isEmpty())
        return map;
    map.insert(QStringLiteral("xesam:title"), track.title);
    map.insert(QStringLiteral("xesam:url"), track.url);
    if (track.lengthUs > 0)
        map.insert(QStringLiteral("mpris:length"), qint64(track.lengthUs));
    if (!track.artists.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), track.artists);
    if (!track.album.isEmpty())
        map.insert(QStringLiteral("xesam:album"), track.album);
    if (track.trackNumber > 0)
        map.insert(QStringLiteral("xesam:trackNumber"), track.trackNumber);
    if (!track.artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), track.artUrl);
    return map;
}

void mprisSplitStreamTitle(const QString& streamTitle, MprisTrack& track)
{
    const QString separator = QStringLiteral(" - ");
    // "A - B - C" gives the artist "A" and the title "B - C". A separator at the very start, or
    // one with nothing after it, leaves the whole text as title, so neither half is ever set
    // alone.
    const qsizetype at = streamTitle.indexOf(separator);
    const QString artist = at > 0 ? streamTitle.left(at).trimmed() : QString();
    const QString title = at > 0 ? streamTitle.mid(at + separator.size()).trimmed() : streamTitle;
    if (artist.isEmpty() || title.isEmpty()) {
        track.title = streamTitle;
        return;
    }
    track.artists = QStringList{artist};
    track.title = title;
}

QVariantMap mprisChangedProperties(const MprisSnapshot& before, const MprisSnapshot& after)
{
    QVariantMap changed;
    auto note = [&changed](const char* name, bool differs, const QVariant& value) {
        if (differs)
            changed.insert(QLatin1String(name), value);
    };
    note("PlaybackStatus", before.playbackStatus != after.playbackStatus, after.playbackStatus);
    // A difference in any field of the track, such as tags that arrive late, sends the whole map
    // again.
    note("Metadata", before.track != after.track, mprisMetadata(after.track));
    note("CanGoNext", before.canGoNext != after.canGoNext, after.canGoNext);
    note("CanGoPrevious", before.canGoPrevious != after.canGoPrevious, after.canGoPrevious);
    note("CanPlay", before.canPlay != after.canPlay, after.canPlay);
    note("CanPause", before.canPause != after.canPause, after.canPause);
    note("CanSeek", before.canSeek != after.canSeek, after.canSeek);
    // Comparing doubles exactly works here, since both come from a whole slider value divided by
    // 100.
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
    // The mark is the handle of the stopped stream, 0 for none. It ceases to count when another
    // song starts, when this one plays again, or when it leaves byte 0.
    return stoppedSong_ != 0 && stoppedSong_ == form_.songkanal() && songPaused() && BASS_ChannelGetPosition(form_.songkanal()) == 0;
}

bool MprisView::stationToResume() const
{
    // Without an address there is nothing to connect again.
    if (!form_.radiomodus() || radioPlaying() || form_.sender_url().isEmpty())
        return false;
    // The selected station is what the Play button connects; anything else that played
    // (a link, a station of the directory, another row) is connected by its address.
    const QListWidgetItem* selected = form_.radiosenderLB->currentItem();
    // If "B" played last and "A" is selected, or no row is, Play has to reconnect "B" itself. If
    // "B" is selected, the button will do it.
    return !selected || selected->text() != form_.verbindungsname();
}

bool MprisView::canPlay() const
{
    // songPaused is false in radio mode, so a paused song does not make Play available there; a
    // station has to.
    if (songPlaying() || radioPlaying() || songPaused())
        return true;
    return form_.radiomodus() && (stationToResume() || form_.radiosenderLB->currentRow() >= 0);
}

// A song in radio mode plays on beside the station list: the Play button does not reach it.
bool MprisView::canPause() const
{
    return form_.radiomodus() ? radioPlaying() : songPlaying() || songPaused();
}

bool MprisView::canSeek() const
{
    // Schluss mode gives the slider another scale; a station has no place to move to.
    return !radioPlaying() && (songPlaying() || songPaused()) && form_.spielstatus() != Spielstatus::schluss && form_.songlaenge() > 0;
}

std::int64_t MprisView::positionUs() const
{
    // A playing station takes precedence: the position is 0 even if a song plays beside it, in
    // line with the track that snapshot shows.
    if (radioPlaying() || !(songPlaying() || songPaused()))
        return 0;
    const std::uint64_t bytes = BASS_ChannelGetPosition(form_.songkanal());
    return bytes == BASS_FAILURE64 ? 0 : microseconds(BASS_ChannelBytes2Seconds(form_.songkanal(), bytes));
}

MprisTrack MprisView::songTrack()
{
    // The row is read only when the stream changes, so editing the playlist afterwards cannot give
    // the playing song another title or path. An index outside the playlist leaves both empty.
    if (form_.songkanal() != songHandle_) {
        songHandle_ = form_.songkanal();
        const int row = form_.songindex();
        const PlaylistRows& zeilen = form_.playlist();
        const bool known = row >= 0 && row < zeilen.count();
        songTitle_ = known ? zeilen.text(row) : QString();
        songPath_ = known ? zeilen.pfad(row) : QString();
        // A new stream starts without tags, so that those of the previous song are not shown with
        // it, and they may be requested once again.
        tagsAsked_ = false;
        tags_ = {};
    }
    // The song's length is held in bytes of the stream, hence the conversion.
    const double seconds = BASS_ChannelBytes2Seconds(form_.songkanal(), form_.songlaenge());
    MprisTrack track;
    track.id = trackId("song", songHandle_);
    track.title = songTitle_;
    track.url = fileUrl(songPath_);
    track.lengthUs = microseconds(seconds);
    if (!tags_.title.isEmpty())
        track.title = tags_.title;
    if (!tags_.artist.isEmpty())
        track.artists = QStringList{tags_.artist};
    track.album = tags_.album;
    track.trackNumber = tags_.trackNumber;
    track.artUrl = tags_.artUrl;
    return track;
}

std::optional<MprisView::Song> MprisView::songWantingTags()
{
    // The remembered handle can be out of date, as snapshot skips songTrack while a station plays
    // or nothing does; then no tags are requested. A song with an empty path has no file to read.
    if (songHandle_ == 0 || songHandle_ != form_.songkanal() || tagsAsked_ || songPath_.isEmpty())
        return std::nullopt;
    // Set before the tags are read, so refreshes in the meantime do not request them again, nor
    // does a song whose tags turn out empty.
    tagsAsked_ = true;
    return Song{songHandle_, songPath_};
}

void MprisView::setSongTags(std::uint32_t handle, const MprisSongTags& tags)
{
    // Tags are read in the background and may arrive after the next song has started; the handle
    // tells whose they are.
    if (handle == songHandle_)
        tags_ = tags;
}

MprisTrack MprisView::stationTrack() const
{
    MprisTrack track;
    track.id = trackId("station", form_.radiokanal());
    track.url = form_.spielende_url();
    const QString streamTitle = TForm1::titel_aus_tags(BASS_ChannelGetTags(form_.radiokanal(), BASS_TAG_META)).trimmed();
    // Until the stream sends a title, the station's name serves as title as well as album.
    if (streamTitle.isEmpty())
        track.title = form_.sendername();
    else
        mprisSplitStreamTitle(streamTitle, track);
    track.album = form_.sendername();
    return track;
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
    // This asks the channel, not the status: a station that reads "Stopped" because the sound
    // server is missing keeps its track. A stopped song gets an empty one.
    if (radio)
        s.track = stationTrack();
    else if (s.playbackStatus != QLatin1String("Stopped"))
        s.track = songTrack();
    const int row = form_.songLB->currentRow();
    // In a playlist of 5 rows, row 3 still has a next song and row 4 has none; with no current
    // row, -1, both directions are off.
    s.canGoNext = form_.spielstatus() == Spielstatus::song && row >= 0 && row < form_.songLB->count() - 1;
    s.canGoPrevious = form_.spielstatus() == Spielstatus::song && row >= 1;
    s.canPlay = canPlay();
    s.canPause = canPause();
    s.canSeek = canSeek();
    s.volume = form_.volumeTB->value() / 100.0;
    return s;
}
