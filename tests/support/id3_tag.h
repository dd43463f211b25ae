// Writes ID3 tags for test songs: an ID3v2.4 tag of text frames and a picture in front of
// an MP3 file's bytes, or an ID3v1.1 tag behind them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

struct Id3Frame {
    QByteArray id;    // "TIT2", "TPE1", "TALB", "TRCK", "APIC"
    QByteArray body;
};
// A text frame, in UTF-8.
Id3Frame id3Text(const QByteArray& id, const QString& text);
// An attached picture: the front cover.
Id3Frame id3Picture(const QByteArray& image, const QByteArray& mimeType = "image/png");

// An ID3v2.4 tag holding the frames.
QByteArray id3v2Tag(const QList<Id3Frame>& frames);
// An ID3v1.1 tag: title, artist and album in Latin-1 (cut to 30 bytes), a track number.
QByteArray id3v1Tag(const QByteArray& title, const QByteArray& artist, const QByteArray& album, int track);

// Writes `before` + the bytes of the file at `mp3` + `after` to the file named by the bytes
// `target`; false on failure.
bool writeTaggedCopy(const QString& mp3, const QByteArray& target, const QByteArray& before, const QByteArray& after = {});

}  // namespace testsupport
