// The player's logging categories, apart from the log's sinks so that code which only logs
// (and the fuzz targets built from it) links without the engine or the journal.
#include "log.h"

Q_LOGGING_CATEGORY(mp3Engine, "mp3.engine", QtWarningMsg)
Q_LOGGING_CATEGORY(mp3Playback, "mp3.playback", QtWarningMsg)
Q_LOGGING_CATEGORY(mp3Playlist, "mp3.playlist", QtWarningMsg)
Q_LOGGING_CATEGORY(mp3Radio, "mp3.radio", QtWarningMsg)
Q_LOGGING_CATEGORY(mp3Shell, "mp3.shell", QtWarningMsg)
