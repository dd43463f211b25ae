// The cut of the title line done the plain way, one step and one measurement at a time:
// the reference that the player's fitting is compared with.
#pragma once

#include <QString>

// Shortens a text by `step` until `width` of it is below the limit; a text no wider than the
// limit stays whole. Each step must shorten the text, or the cutting ends.
template <class Width, class Step>
QString stepwiseCut(QString text, int limit, Width width, Step step)
{
    if (width(text) <= limit)
        return text;
    do {
        const qsizetype before = text.size();
        step(text);
        if (text.size() >= before)
            break;
    } while (width(text) >= limit);
    return text;
}

inline void cutFromStart(QString& text)
{
    text.remove(0, 4);
    text.prepend(QStringLiteral(" .."));
}

inline void cutFromEnd(QString& text)
{
    text.chop(3);
    text.append(QStringLiteral(".."));
}
