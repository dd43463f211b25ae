// libFuzzer entry for the settings file mp3.ini: nine lines by the common text-file rules;
// the number lines (3 to 8) convert as a whole into a 32-bit integer or are refused.
#include "error.h"
#include "text_lines.h"

#include <QString>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// The integer a line stands for: blanks, an optional sign and decimal digits, in range.
bool expectedNumber(const QByteArray& line, long long& value)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    qsizetype digits = i + (i < line.size() && (line[i] == '-' || line[i] == '+'));
    if (digits == line.size())
        return false;
    for (qsizetype k = digits; k < line.size(); ++k)
        if (line[k] < '0' || line[k] > '9')
            return false;
    errno = 0;
    value = std::strtoll(line.constData() + i, nullptr, 10);
    return errno == 0 && value >= INT_MIN && value <= INT_MAX;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const QList<QByteArray> lines = checkedLines(data);
    for (qsizetype i = 2; i < std::min<qsizetype>(lines.size(), 8); ++i) {
        long long expected = 0;
        const bool valid = expectedNumber(lines[i], expected);
        try {
            const int value = strToInt(QString::fromUtf8(lines[i]));
            check(valid && value == expected);
            check(strToInt(QString::number(value)) == value);
        } catch (const PlayerError& e) {
            check(!valid && e.text().endsWith(QStringLiteral("' ist kein gültiger Integerwert")));
        }
    }
    return 0;
}
