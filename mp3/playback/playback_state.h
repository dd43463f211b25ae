// What the playback subsystem keeps: the song that plays, its place, the volume and
// levelling, the next song prepared to follow, schluss mode and the master mute.
// Only mp3/playback/ and the form's owner include this.
#pragma once

#include "playback/mute_control.h"
#include "playback/text_throttle.h"
#include "state/play_state.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class EngineBridge;
class SerialWorker;

struct PlaybackState {
    PlaybackState();
    ~PlaybackState();

    // The engine's news reach the window through it; it opens the next song's file.
    std::unique_ptr<EngineBridge> bridge;

    Spielstatus spielstatus = Spielstatus::nichts;
    std::uint32_t songkanal = 0;
    std::uint32_t songlaenge = 0;     // the song's length in bytes
    std::int32_t songdauer = 0;       // in seconds
    QString song_text;                // the title line of the song
    QString bitrate_text;
    QString playbild;                 // name of the picture the Play button shows
    std::uint32_t titel_sync_kanal = 0;  // the radio stream that has the title notification
    QString ursache;                  // why the last start failed, "" when it did not
    QString traytext;                 // the title line's text in the tray tip
    std::unique_ptr<TextThrottle> radiotitel;  // a station's titles on their way to the line
    QString radiozeile;               // the radio line last shown, as the title label holds it

    // Volume and levelling.
    std::int32_t lautwert = 0;
    std::int32_t lautstaerke = 0;
    std::int32_t start_lautstaerke = -1;
    std::unique_ptr<SerialWorker> mess_thread;  // measures the songs' loudness, in turn
    // Values measured on mess_thread, by song path (none: the file does not open), until the
    // window's thread takes them.
    struct Messwerte {
        std::mutex mutex;
        std::deque<std::pair<QString, std::optional<std::int64_t>>> fertig;
    } messwerte;
    std::uint32_t radiopegel = 0;
    std::int32_t radiolaut_schritte = 0;

    // Seeking and schluss mode.
    bool schieben = false;
    // The position slider's place, held while the window is hidden or minimised.
    std::optional<int> regler_wartend;
    bool tasten_schieben = false;     // a key, not the mouse, holds the position slider
    std::int32_t schluss_merkposition = 0;
    std::uint32_t schluss_laenge = 0;
    std::uint32_t schluss_start = 0;

    // The next song prepared to follow without a gap.
    std::uint32_t naechster_kanal = 0;  // the prepared stream, 0 for none
    QString naechste_datei;             // its file (also one that could not be opened)
    std::uint32_t naechster_nach = 0;   // the song stream it follows
    int naechste_lautstaerke = -1;      // the output volume from its first sample on
    std::uint32_t ende_sync_kanal = 0;  // the song stream that has the end notification
    std::uint32_t naechste_anfrage = 0; // counts the files asked to be opened

    // The sound server is not reached; the title line it showed before the note.
    bool tonausgabe_getrennt = false;
    QString zeile_vor_trennung;

    // Master mute. The connection to the sound server's mixer is kept from the first use on
    // and used only on mute_thread.
    bool stumm = false;
    std::unique_ptr<MuteControl> mute_control;
    std::unique_ptr<SerialWorker> mute_thread;
    std::shared_ptr<MuteAnswer> start_entstummung;  // the start-up's unmute, asked for first
};
