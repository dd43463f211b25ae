// Playlist files: the playlist saved as one path per line (CR LF) and loaded back through the
// ordinary adding operation, in turns with the argument intake; lines whose files cannot be
// opened are reported.
#include "state/TForm1.h"

#include "error.h"
#include "file_name.h"
#include "log.h"
#include "playlist/playlist_state.h"
#include "radio/byte_text.h"
#include "shell/intake_queue.h"
#include "textfile.h"

#include <QDir>
#include <QListWidget>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {
// Of a line too long for a file name, the report shows its first bytes.
constexpr qsizetype kShownLongLine = 100;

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

// The file is read beside the window and its lines are added in slices; the report of the
// lines whose files do not open comes at its end.
void TForm1::playfileladen()
{
    const QString datei = playlist_waehlen(false);
    if (datei.isEmpty())
        return;
    const QString ordner = playlist_->playlist_ordner;
    const auto fehlend = std::make_shared<QString>();
    IntakeQueue::Reading reading;
    // Opening each line's file may wait on the disk: that is done on the reading thread.
    reading.check = [datei, ordner](const TextLine& zeile) {
        return !zeile.bytes.isEmpty() && opensForReading(resolveLine(fileNameText(zeile.bytes), ordner), datei);
    };
    reading.line = [this, datei, ordner, fehlend](const TextLine& zeile) {
        if (zeile.bytes.isEmpty())
            return;
        if (zeile.tooLong) {
            qCWarning(mp3Playlist).noquote() << "playlist" << datei << "holds a line longer than" << kMaxLineBytes
                                             << "bytes, which no file can be named";
            *fehlend += displayText(zeile.bytes.left(kShownLongLine)) + QStringLiteral("...\r");
        } else if (zeile.passed) {
            neuen_song_eintragen(resolveLine(fileNameText(zeile.bytes), ordner));
        } else {
            *fehlend += displayText(zeile.bytes) + u'\r';
        }
    };
    reading.done = [this, datei, fehlend](int fehler, bool) {
        if (fehler != 0)
            throw ioError(fehler, false, datei);
        if (!fehlend->isEmpty())
            meldung_zeigen(QStringLiteral("nicht (mehr) gefunden:\r\r") + *fehlend);
    };
    einlesen().read(datei, std::move(reading));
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
