// libFuzzer entry for a radio stream's title: taken from the meta text, freed of direction
// controls, and fitted to the title line. The fitting must give what cutting one character
// at a time gives, for any widths that grow with the text.
#include "fuzz_check.h"
#include "playback/title_fit.h"
#include "playback/title_text.h"
#include "state/shown_text.h"
#include "stepwise_cut.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {
// Widths of 0 to 6 per character, from the character's code: zero-width ones included.
int width(const QString& text)
{
    int w = 0;
    for (const QChar c : text)
        w += c.unicode() % 7;
    return w;
}

bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 1 || size > 500)
        return 0;
    const int limit = bytes[0];
    const QByteArray meta(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size) - 1);
    const QString title = streamTitle(meta.constData());
    check(title.endsWith(QStringLiteral("  ")));
    const QString shown = withoutBidiControls(title + QString::fromUtf8(meta));
    for (const QChar c : shown)
        check(!isBidiControl(c));

    const TextWidth measure = width;
    check(fitKeepingEnd(shown, limit, measure) == stepwiseCut(shown, limit, width, cutFromStart));
    check(fitKeepingStart(shown, limit, measure) == stepwiseCut(shown, limit, width, cutFromEnd));
    return 0;
}
