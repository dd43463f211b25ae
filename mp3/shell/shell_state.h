// What the shell subsystem keeps: the settings file being read, the start's argument, the
// hand-off channel, the hot keys and the window's place.
// Only mp3/shell/ and the form's owner include this.
#pragma once

#include "textfile.h"

#include <QString>
#include <cstdint>

class HotKeys;
class InstanceServer;
class IntakeQueue;
class PortalShortcuts;

struct ShellState {
    TextFileReader inidatei;
    QString ini_zeile;                // the line ini_zeile_lesen read last
    bool einstellungen_gelesen = false;  // start-up reached the settings (then they are written)
    bool radio_beim_start = false;

    QString parameter;
    QString parameter_endung;
    bool zweitstart = false;
    InstanceServer* instanzkanal = nullptr;
    IntakeQueue* einlesen = nullptr;  // playlist files being taken in; made on first use

    HotKeys* hotkeys = nullptr;
    PortalShortcuts* portal_hotkeys = nullptr;
    // Identifiers of the three global hot keys.
    std::uint32_t hotkey_play = 0;
    std::uint32_t hotkey_leiser = 0;
    std::uint32_t hotkey_lauter = 0;

    std::int32_t fenster_links = 50;  // the window's place from the settings
    std::int32_t fenster_oben = 50;
    std::int32_t maus_x = 0;
    std::int32_t maus_y = 0;
};
