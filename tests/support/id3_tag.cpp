/*
 * Builds ID3 tags as plain bytes and writes them around a copy of an MP3 file. Frames go through
 * id3v2Tag() into one tag, which writeTaggedCopy() takes as the part before or after the sound.
 */
#include "id3_tag.h"

#include <QFile>
#include <cstdio>

namespace testsupport {
namespace {

// 28 bits in four bytes of seven bits each.
QByteArray syncsafe(qsizetype n)
{
    // Filled from the last byte forward: 300 is 2 * 128 + 44 and gives 00 00 02 2C.
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 7)
        out[i] = char(n & 0x7F);
    return out;
}

QByteArray field(const QByteArray& text, int size)
{
    QByteArray out = text.left(size);
    out.append(QByteArray(size - out.size(), '\0'));
    return out;
}

}  // namespace

Id3Frame id3Text(const QByteArray& id, const QString& text) { return {id, QByteArray(1, '\x03') + text.toUtf8()}; }

// UTF-8, the MIME type, front cover, no description, the image.
Id3Frame id3Picture(const QByteArray& image, const QByteArray& mimeType)
{
    return {"APIC", QByteArray(1, '\x03') + mimeType + '\0' + '\x03' + '\0' + image};
}

QByteArray id3v2Tag(const QList<Id3Frame>& frames)
{
    QByteArray body;
    for (const Id3Frame& frame : frames) {
        // The size counts the frame's body without its ten header bytes.
        body += frame.id.left(4) + syncsafe(frame.body.size()) + QByteArray(2, '\0') + frame.body;
    }
    return QByteArray("ID3\x04\x00\x00", 6) + syncsafe(body.size()) + body;
}

QByteArray id3v1Tag(const QByteArray& title, const QByteArray& artist, const QByteArray& album, int track)
{
    // The parts add up to the fixed 128 bytes. The zero before the track marks the last comment
    // bytes as a track number.
    return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field("2024", 4) + field({}, 28)
         + '\0' + char(track) + char(255);
}

bool writeTaggedCopy(const QString& mp3, const QByteArray& target, const QByteArray& before, const QByteArray& after)
{
    QFile in(mp3);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray whole = before + in.readAll() + after;
    std::FILE* out = std::fopen(target.constData(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(whole.constData(), 1, size_t(whole.size()), out) == size_t(whole.size());
    // fclose comes first so that the file is closed even after a short write; it also reports
    // bytes that could not be flushed.
    return std::fclose(out) == 0 && written;
}

}  // namespace testsupport
