// What the desktop's media controls see of the player: its play state, the song or station
// that plays, what the transport buttons can do, the volume. Read from the window's state
// and the engine; reading changes nothing.
#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>

class TForm1;

// The song or station that plays or is paused; an empty id when there is none.
struct MprisTrack {
    QString id;              // D-Bus object path, new for each stream
    QString title;
    QString url;
    std::int64_t lengthUs = 0;  // 0: unknown (a station)
    bool operator==(const MprisTrack&) const = default;
};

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
    // The Play button would resume the song or connect the selected station.
    bool canPlay() const;
    // The Play button would pause the song or stop the station that plays.
    bool canPause() const;
    // The song that plays or is paused can be moved with the position slider.
    bool canSeek() const;
    bool songPaused() const;
    // The song was stopped: paused at its start. It reads "Stopped" until it moves.
    void noteStopped();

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
};
