// Helpers of the playback tests: songs put straight into the playlist's three lists, and
// waiting for the engine.
#pragma once

#include "form_fixture.h"
#include "wait.h"

#include "engine.h"

#include <QFileInfo>
#include <QListWidget>

// Appends a song as the playlist holds it: display name, path, loudness value.
inline void addSong(TForm1& form, const QString& fixture, const QString& laut = QStringLiteral("30"))
{
    const QString path = fixturePath(fixture);
    form.playlistState().zeilen.anhaengen(path, QFileInfo(path).completeBaseName());
    form.playlistState().zeilen.laut_anhaengen(laut);
}

// Selects a row and starts it as a click in the playlist does.
inline void playRow(TForm1& form, int row)
{
    form.songLB->setCurrentRow(row);
    form.playsong();
}

inline bool songPlaying(const TForm1& form) { return BASS_ChannelIsActive(form.songkanal()) == BASS_ACTIVE_PLAYING; }

// Position of the song stream in decoded bytes.
inline std::uint64_t songPosition(const TForm1& form) { return BASS_ChannelGetPosition(form.songkanal()); }
