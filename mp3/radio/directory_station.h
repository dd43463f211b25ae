// A station as the station directory lists it, taken from its JSON answer: only stations the
// player can play, with texts that can neither break the station file nor be shown as
// something else.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct DirectoryStation {
    QString uuid;     // the directory's id, letters, digits and "-" only
    QString name;     // one line, no ";" (it would split the editor's line)
    QString address;  // http or https, no spaces or control characters, at most 1000 characters
    QString country;
    QString codec;
    int bitrate = 0;
    int votes = 0;
};

struct DirectoryAnswer {
    bool ok = false;       // a JSON array of stations; false for anything else
    int listed = 0;        // entries in the answer, playable or not (for the next page)
    QList<DirectoryStation> stations;
};

// Reads the answer of a station search.
DirectoryAnswer readDirectoryAnswer(const QByteArray& json);

// A country's name as the player shows it (as the country names itself), from its two-letter
// code; empty when the code names none.
QString countryName(const QString& code);

// A name as a station gets it: control characters and line breaks become spaces, ";"
// becomes ",", direction controls go, spaces are trimmed.
QString cleanStationName(const QString& name);
// A stream address the player opens and the station file keeps as it is; empty when it is
// none.
QString checkedStationAddress(const QString& address);
