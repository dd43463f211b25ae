// libFuzzer entry for playlist files loaded into the playlist: one path per line, by the
// common text-file rules; the path shown is decoded from the line's bytes.
#include "text_lines.h"

#include <QFile>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    for (const QByteArray& line : checkedLines(data))
        check(QFile::decodeName(line).isEmpty() == line.isEmpty());
    return 0;
}
