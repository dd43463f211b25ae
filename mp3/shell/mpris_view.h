// What the desktop's media controls see of the player: its play state, the song or station
// that plays, what the transport buttons can do, the volume. Read from the window's state
// and the engine; reading changes nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstdint>
#include <optional>

class TForm1;

// The song or station that plays or is paused; an empty id when there is none.
struct MprisTrack {
    QString id;              // D-Bus object path, new for each stream
    QString title;
    QString url;
    std::int64_t lengthUs = 0;  // 0: unknown (a station)
    QStringList artists;
    QString album;              // a station: its name
    int trackNumber = 0;        // 0: unknown
    QString artUrl;             // file:// URL of the song's picture; "" when it has none
    bool operator==(const MprisTrack&) const = default;
};

// What a song's tags give its track: the title (empty: the playlist's name stays), artist,
// album, number and picture.
struct MprisSongTags {
    QString title;
    QString artist;
    QString album;
    int trackNumber = 0;
    QString artUrl;
};

// A station's stream title "Artist - Title" split at its first " - " into the track's
// artist and title; a title without one is the title.
void mprisSplitStreamTitle(const QString& streamTitle, MprisTrack& track);

struct MprisSnapshot {
    QString playbackStatus;  // "Playing", "Paused" or "Stopped"
    MprisTrack track;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;
    double volume = 0;
    bool operator==(const MprisSnapshot&) const = default;
};

// The track id of "no track".
inline constexpr const char* kMprisNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The player interface's properties that differ between two snapshots, by their D-Bus names.
QVariantMap mprisChangedProperties(const MprisSnapshot& before, const MprisSnapshot& after);
// The Metadata property of a track.
QVariantMap mprisMetadata(const MprisTrack& track);

class MprisView {
public:
    explicit MprisView(const TForm1& form) : form_(form) {}

    MprisSnapshot snapshot();
    // Position of the song that plays or is paused, in microseconds; 0 otherwise.
    std::int64_t positionUs() const;

    bool songPlaying() const;
    bool radioPlaying() const;
    // Something plays, or Play would resume the song, connect the selected station or the
    // station that played last.
    bool canPlay() const;
    // The Play button would pause the song or stop the station that plays; a paused song
    // stays pausable.
    bool canPause() const;
    // The song that plays or is paused can be moved with the position slider.
    bool canSeek() const;
    bool songPaused() const;
    // In radio mode, nothing plays, and the station that played last is not the selected
    // one that the Play button would connect: Play connects it again.
    bool stationToResume() const;
    // The song was stopped: paused at its start. It reads "Stopped" until it moves.
    void noteStopped();

    // The song that plays or is paused, when its tags were not asked for yet: its stream
    // and path. Asking marks them asked for.
    struct Song {
        std::uint32_t handle;
        QString path;
    };
    std::optional<Song> songWantingTags();
    // The tags of a song's stream, read beside the window; ignored when another song plays.
    void setSongTags(std::uint32_t handle, const MprisSongTags& tags);

private:
    bool songStopped() const;
    MprisTrack songTrack();
    MprisTrack stationTrack() const;

    const TForm1& form_;
    // The song as its stream started: its row may move or go while it plays.
    std::uint32_t songHandle_ = 0;
    std::uint32_t stoppedSong_ = 0;
    QString songTitle_;
    QString songPath_;
    bool tagsAsked_ = false;
    MprisSongTags tags_;
};
