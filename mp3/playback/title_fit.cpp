#include "playback/title_fit.h"

#include <algorithm>

namespace {
// Pieces measured first: enough characters to fill the title line in any usual font.
constexpr qsizetype kFirstPiece = 256;

// Length of a piece of the text (taken by `piece`) that is wider than the limit; the whole
// length when no piece is; -1 when the whole text is no wider than the limit.
template <class Piece>
qsizetype widerPiece(const QString& text, int limit, const TextWidth& width, Piece piece)
{
    for (qsizetype length = kFirstPiece; length < text.size(); length *= 2) {
        if (width(piece(length)) > limit)
            return length;
    }
    return width(text) > limit ? text.size() : -1;
}

// The largest kept length in [0, most] whose cut text is narrower than the limit; -1 when
// even an empty one is not.
template <class Cut>
qsizetype longestFitting(qsizetype most, int limit, const TextWidth& width, Cut cut)
{
    if (most < 0 || width(cut(0)) >= limit)
        return -1;
    qsizetype fits = 0, tooWide = most + 1;
    while (tooWide - fits > 1) {
        const qsizetype middle = fits + (tooWide - fits) / 2;
        if (width(cut(middle)) < limit)
            fits = middle;
        else
            tooWide = middle;
    }
    return fits;
}

// The text whole, or the piece of it that `piece` takes, as long as fits, marked by `marked`;
// the first cut takes `firstCut` characters and each further one one more.
template <class Piece, class Marked>
QString fitted(const QString& text, int limit, const TextWidth& width, qsizetype firstCut, Piece piece, Marked marked)
{
    const qsizetype wide = widerPiece(text, limit, width, piece);
    if (wide < 0)
        return text;
    const qsizetype most = std::min(wide - 1, text.size() - firstCut);
    const qsizetype kept = longestFitting(most, limit, width, [&](qsizetype n) { return marked(piece(n)); });
    return marked(kept < 0 ? QString() : piece(kept));
}
}  // namespace

QString fitKeepingEnd(const QString& text, int limit, const TextWidth& width)
{
    return fitted(text, limit, width, 4, [&](qsizetype n) { return text.right(n); },
                  [](const QString& kept) { return QStringLiteral(" ..") + kept; });
}

QString fitKeepingStart(const QString& text, int limit, const TextWidth& width)
{
    return fitted(text, limit, width, 3, [&](qsizetype n) { return text.left(n); },
                  [](const QString& kept) { return kept + QStringLiteral(".."); });
}

