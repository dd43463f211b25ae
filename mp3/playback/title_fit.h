// Cutting a text to a width limit, keeping its end (" .." in front) or its start (".." at
// the end). The result is that of cutting one character at a time from the full text until
// it is narrower than the limit; a text no wider than the limit stays whole. The cut is found
// by halving over a piece of the text that is already wider than the limit, so a long text
// costs a few measurements of a few hundred characters.
#pragma once

#include <QString>
#include <functional>

using TextWidth = std::function<int(const QString&)>;

QString fitKeepingEnd(const QString& text, int limit, const TextWidth& width);
QString fitKeepingStart(const QString& text, int limit, const TextWidth& width);
