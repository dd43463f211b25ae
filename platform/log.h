// The player's levelled log: one Qt logging category per part of the player. Warnings are on
// by default; the other levels are switched on by QT_LOGGING_RULES
// ("mp3.*.debug=true"). Lines go to standard error and, when the player runs without a
// terminal, to the systemd journal where one runs. No line carries the user info of an
// address.
#pragma once

#include <QLoggingCategory>
#include <functional>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(mp3Engine)    // the audio engine's own lines
Q_DECLARE_LOGGING_CATEGORY(mp3Playback)  // songs, output, master mute
Q_DECLARE_LOGGING_CATEGORY(mp3Playlist)  // playlist, playlist files, folders
Q_DECLARE_LOGGING_CATEGORY(mp3Radio)     // stations, downloads, the station list
Q_DECLARE_LOGGING_CATEGORY(mp3Shell)     // settings, single instance, hot keys, errors shown

// Takes Qt's messages (the player's and Qt's own) and the engine's lines.
void installLog();

// Where finished lines go: `category` is the message's category, `line` its text without user
// info. The default writes to standard error or the journal; tests take the lines themselves.
using LogSink = std::function<void(QtMsgType type, const char* category, const std::string& line)>;
LogSink setLogSink(LogSink sink);  // returns the sink it replaces
