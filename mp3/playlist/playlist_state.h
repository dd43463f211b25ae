// What the playlist subsystem keeps: its rows, the playing row, the folder tree's places,
// the playlist file's folder and name, dragging and the deletion question.
// Only mp3/playlist/ and the form's owner include this.
#pragma once

#include "playlist/playlist_rows.h"

#include <QPersistentModelIndex>
#include <QString>
#include <array>
#include <cstdint>

struct PlaylistState {
    PlaylistRows zeilen;
    std::int32_t songindex = 0;       // the row of the song last started
    std::int32_t zeilen_index = 0;    // the row a key or the mouse acts on

    // Dragging a row.
    std::int32_t zieh_index = 0;
    std::int32_t zieh_y = 0;

    // Deleting a song's file.
    std::int32_t loesch_index = 0;
    QString loesch_pfad;              // the file the deletion question names
    QString loesch_name;              // its display name

    QString playlist_ordner;
    QString playlist_datei;

    // The folder tree.
    QString aktueller_ordner;
    std::array<QPersistentModelIndex, 11> ebenen_knoten;
    QPersistentModelIndex wurzel_knoten;
    std::int32_t letzte_ebene = 0;
    bool baum_pfeiltaste = false;
};
