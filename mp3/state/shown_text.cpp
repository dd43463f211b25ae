#include "state/shown_text.h"

namespace {
bool isBidiControl(char16_t c)
{
    return c == 0x061C                     // Arabic letter mark
           || c == 0x200E || c == 0x200F   // left-to-right and right-to-left marks
           || (c >= 0x202A && c <= 0x202E) // embeddings, overrides and their end
           || (c >= 0x2066 && c <= 0x2069); // isolates and their end
}
}  // namespace

QString withoutBidiControls(QString text)
{
    text.removeIf([](QChar c) { return isBidiControl(c.unicode()); });
    return text;
}

QString ShownTextDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    return withoutBidiControls(QStyledItemDelegate::displayText(value, locale));
}
