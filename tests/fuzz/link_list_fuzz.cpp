// libFuzzer entry for the .pls and .m3u playlists given as argument: the lines as the intake
// reads them, and what each line adds. A title always names a link that exists, and the links
// of an .m3u playlist are titled Base, Base_0, Base_1, ...
#include "fuzz_check.h"
#include "shell/link_list.h"
#include "textfile.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool pls = bytes[0] & 1;
    const QString base = QStringLiteral("Sender");
    TextFileReader file;
    file.setData(QByteArray(reinterpret_cast<const char*>(bytes) + 1, qsizetype(size) - 1));
    LinkListReader reader(pls, base);
    QStringList titles;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        const LinkListReader::Line read = reader.read(line);
        if (read.link) {
            check(read.link->first == LinkListReader::valueAfterEquals(line));
            if (!pls)
                check(read.link->second == (titles.isEmpty() ? base : base + u'_' + QString::number(titles.size() - 1)));
            titles.append(read.link->second);
        }
        if (read.title) {
            check(pls && read.title->first == titles.size() - 1);
            titles[read.title->first] = read.title->second;
        }
        if (read.song)
            check(!pls && !read.link && *read.song == line);
    }
    return 0;
}
