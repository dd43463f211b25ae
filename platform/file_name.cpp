/*
 * Converts between raw file name bytes and QString, and asks the system about paths held in that
 * form. fileNameText walks the bytes with validSequence and turns each byte it refuses into one
 * escape unit, while fileNameBytes splits a text at such units and encodes the pieces between them
 * as UTF-8. The path functions convert to bytes right before a system call and convert its answer
 * back to text.
 */
#include "file_name.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at p (at most n bytes available), 0 when invalid.
int validSequence(const unsigned char* p, qsizetype n)
{
    const unsigned char b = p[0];
    int len = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b < 0x80)
        return 1;
    // C0, C1 and F5 upwards never start a sequence. E0 and F0 narrow the second byte to refuse
    // overlong forms, F4 to stay within U+10FFFF: C3 A9 gives 2, E0 80 80 gives 0.
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0;
        if (b == 0xED)
            hi = 0x9F;  // no encoded surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so that p[1] is not read past the end.
    if (n < len || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < len; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return len;
}

bool isEscape(char16_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }
}  // namespace

QString fileNameText(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype run = i;
        int len = 0;
        while (run < n && (len = validSequence(p + run, n - run)) > 0)
            run += len;
        text += QString::fromUtf8(bytes.constData() + i, run - i);
        // One byte is escaped, then decoding resumes right after it: 61 FF 62 becomes 'a', U+DCFF,
        // 'b'.
        if (run < n) {
            text += QChar(char16_t(kEscapeBase + p[run]));
            ++run;
        }
        i = run;
    }
    return text;
}

QByteArray fileNameBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isEscape(c))
            continue;
        bytes += QStringView(text).mid(start, i - start).toUtf8();
        bytes += char(c - kEscapeBase);
        start = i + 1;
    }
    bytes += QStringView(text).mid(start).toUtf8();
    return bytes;
}

QString fileNameOfUrl(const QUrl& url)
{
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing; %FF then decodes to the
    // byte FF.
    return fileNameText(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

bool isFolder(const QString& path)
{
    struct stat st {};
    return !path.isEmpty() && stat(fileNameBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString canonicalPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    // Given a null buffer, realpath allocates the result; it is freed once the text has been made.
    char* resolved = realpath(fileNameBytes(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QString text = fileNameText(QByteArray(resolved));
    std::free(resolved);
    return text;
}

QString currentFolder()
{
    char* folder = getcwd(nullptr, 0);
    if (!folder)
        return {};
    const QString text = fileNameText(QByteArray(folder));
    std::free(folder);
    return text;
}

QString absolutePath(const QString& path)
{
    return path.startsWith(u'/') ? path : currentFolder() + u'/' + path;
}
