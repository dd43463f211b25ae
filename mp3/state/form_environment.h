// What the player's window is built from: main() fills it for real use, tests fill it
// with a temporary folder and a channel name of their own.
#pragma once

#include <QString>
#include <QStringList>

// Address of the server's copy of the station list.
inline constexpr const char* kStationListUrl = "http://mp3-player.example/download/mp3.snd";

struct FormEnvironment {
    QString programFolder;    // folder of the program file, with trailing "/"
    QString dataFolder;       // programm_ordner: holds mp3.ini and mp3.snd; trailing "/"
    QStringList arguments;    // command-line arguments after the program's name
    QString instanceChannel;  // local socket name of the running player
    QString stationListUrl = QString::fromLatin1(kStationListUrl);
    bool soundOutput = true;  // false: the engine's output is not initialised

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
