/*
 * Cuts the title out of a stream's meta text as raw bytes and only then decodes it, so the search
 * does not depend on the encoding.
 */
#include "playback/title_text.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {
// Radio titles are UTF-8 when they are valid UTF-8, else Windows-1252.
QString decodeTitle(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the decoding, which hasError needs; Stateless makes a cut-off
    // last character an error.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1252("Windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}
}  // namespace

QString streamTitle(const char* meta)
{
    QByteArray t = meta ? QByteArray(meta) : QByteArray();
    const qsizetype le = t.indexOf("le=");
    if (le >= 0)
        t.remove(0, le + 4);
    const qsizetype semikolon = t.indexOf(';');
    // From "StreamTitle='Song';" the step above leaves "Song';": the semicolon is at 5, and 4
    // characters stay.
    if (semikolon >= 1)
        t.truncate(semikolon - 1);
    const qsizetype lf = t.indexOf('\n');
    if (lf >= 0)
        t.remove(lf, 1);
    const qsizetype cr = t.indexOf('\r');
    if (cr >= 0)
        t.remove(cr, 1);
    return decodeTitle(t) + QStringLiteral("  ");
}
