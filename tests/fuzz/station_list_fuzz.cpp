// libFuzzer entry for the station list mp3.snd: name and address lines in turn, by the
// common text-file rules. A name is shown as UTF-8 when it is valid UTF-8, else as
// Windows-1252; either way every byte shows as one or more characters.
#include "radio/byte_text.h"
#include "text_lines.h"

#include <QStringDecoder>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));
    const QList<QByteArray> lines = checkedLines(data);
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        const QByteArray& name = lines[i];
        const QString shown = displayText(name);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString asUtf8 = utf8.decode(name);
        if (utf8.hasError())
            check(shown.size() == name.size());
        else
            check(shown.toUtf8() == name && (shown == asUtf8 || name.startsWith("\xEF\xBB\xBF")));
    }
    return 0;
}
