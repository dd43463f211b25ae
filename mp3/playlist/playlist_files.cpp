// Playlist files: the playlist saved as one path per line (CR LF) and loaded back through the
// ordinary adding operation; lines whose files cannot be opened are reported.
#include "state/TForm1.h"

#include "error.h"
#include "file_name.h"
#include "log.h"
#include "playlist/playlist_state.h"
#include "radio/byte_text.h"
#include "textfile.h"

#include <QDir>
#include <QListWidget>
#include <cerrno>
#include <unistd.h>

namespace {
// The folder of a file, absolute, with a trailing "/".
QString folderOf(const QString& file)
{
    const QString absolute = absolutePath(file);
    const QString clean = QDir::cleanPath(absolute);
    return clean.left(clean.lastIndexOf(u'/') + 1);
}

// A relative line names a file beside the playlist file; it is kept as a clean absolute path,
// so that the same file added another way is the same row.
QString resolveLine(const QString& line, const QString& listFolder)
{
    return QDir::isAbsolutePath(line) ? line : QDir::cleanPath(listFolder + line);
}

// True when the path names a regular file that can be opened for reading; the reason in
// the log when not.
bool opensForReading(const QString& path, const QString& list)
{
    int error = 0;
    const int fd = openRegularFile(path, &error);
    if (fd < 0) {
        qCWarning(mp3Playlist).noquote() << "playlist" << list << "names" << path << "which does not open:"
                                         << (error == ENOENT ? "not found" : "not a readable regular file");
        return false;
    }
    ::close(fd);
    return true;
}
}  // namespace

void TForm1::SLladenClick() { playfileladen(); }

void TForm1::SLspeichernClick() { playfileschreiben(); }

// Asks for a playlist file to load or save; the chosen one and its folder are the dialog's
// start next time. Empty when the dialog was cancelled.
QString TForm1::playlist_waehlen(bool speichern)
{
    const QString datei = playlist_dialog(speichern, playlist_->playlist_ordner, playlist_->playlist_datei);
    if (!datei.isEmpty()) {
        playlist_->playlist_datei = datei;
        playlist_->playlist_ordner = folderOf(datei);
    }
    return datei;
}

void TForm1::playfileladen()
{
    const QString datei = playlist_waehlen(false);
    if (datei.isEmpty())
        return;
    const QList<QByteArray> zeilen = readTextLines(datei);
    QString fehlend;
    for (const QByteArray& bytes : zeilen) {
        if (bytes.isEmpty())
            continue;
        const QString zeile = fileNameText(bytes);
        const QString pfad = resolveLine(zeile, playlist_->playlist_ordner);
        if (opensForReading(pfad, datei))
            neuen_song_eintragen(pfad);
        else
            fehlend += displayText(bytes) + u'\r';
    }
    if (!fehlend.isEmpty())
        meldung_zeigen(QStringLiteral("nicht (mehr) gefunden:\r\r") + fehlend);
}

void TForm1::playfileschreiben()
{
    const QString datei = playlist_waehlen(true);
    if (datei.isEmpty())
        return;
    QList<QByteArray> zeilen;
    for (const QString& pfad : playlist_->zeilen.pfade())
        zeilen.append(fileNameBytes(pfad));
    writeTextFileAtomically(datei, zeilen);
}

QString TForm1::playlist_ordner() const { return playlist_->playlist_ordner; }

void TForm1::playlist_ordner_setzen(const QString& ordner) { playlist_->playlist_ordner = ordner; }
