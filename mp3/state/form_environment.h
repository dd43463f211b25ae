// What the player's window is built from: main() fills it for real use, tests fill it
// with a temporary folder and a channel name of their own.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class EngineStart;

// Address of the server's copy of the station list, as built (CMake's MP3_STATION_LIST_URL).
inline constexpr const char* kStationListUrl = MP3_STATION_LIST_URL;

// The station list's address for this run: the environment variable MP3_STATION_LIST_URL
// when it is set and not empty, otherwise the built-in one.
inline QString stationListAddress()
{
    const QString fromEnvironment = qEnvironmentVariable("MP3_STATION_LIST_URL").trimmed();
    return fromEnvironment.isEmpty() ? QString::fromUtf8(kStationListUrl) : fromEnvironment;
}

// The station directory's server, as built (CMake's MP3_STATION_DIRECTORY_URL); empty: the
// directory's own servers, found by their DNS names.
inline constexpr const char* kStationDirectoryUrl = MP3_STATION_DIRECTORY_URL;

// The station directory's server for this run: the environment variable
// MP3_STATION_DIRECTORY_URL when it is set and not empty, otherwise the built-in one.
inline QString stationDirectoryAddress()
{
    const QString fromEnvironment = qEnvironmentVariable("MP3_STATION_DIRECTORY_URL").trimmed();
    return fromEnvironment.isEmpty() ? QString::fromUtf8(kStationDirectoryUrl) : fromEnvironment;
}

struct FormEnvironment {
    QString programFolder;    // folder of the program file, with trailing "/"
    QString dataFolder;       // programm_ordner: holds mp3.ini and mp3.snd; trailing "/"
    QStringList arguments;    // command-line arguments after the program's name
    QString instanceChannel;  // local socket name of the running player
    int instanceLock = -1;    // lock of the first starts (shell/instance_lock.h), released once the channel listens
    QString stationListUrl = QString::fromLatin1(kStationListUrl);
    QString stationDirectoryUrl = QString::fromUtf8(kStationDirectoryUrl);  // empty: found by DNS
    bool soundOutput = true;  // false: the engine's output is not initialised
    // The engine's connection to the sound server, begun ahead by main() so that it runs
    // beside the building of the window; FormCreate runs it when it is not begun (or not given).
    std::shared_ptr<EngineStart> engineStart;

    // A private set-up for tests and benchmarks: `folder` (ending in "/") as program and data
    // folder, a hand-off channel of its own.
    static FormEnvironment inFolder(const QString& folder, const QString& channel)
    {
        FormEnvironment env;
        env.programFolder = folder;
        env.dataFolder = folder;
        env.instanceChannel = channel;
        return env;
    }
};
