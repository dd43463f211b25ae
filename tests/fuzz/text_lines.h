// The common rules of the player's text files, checked on what TextFileReader hands out.
#pragma once

#include "fuzz_check.h"
#include "textfile.h"

#include <QByteArray>
#include <QList>
#include <algorithm>

// The data cut by TextLineSplitter in pieces of a few bytes, with a short line limit, gives
// the same lines as TextFileReader, a line over the limit as its first bytes.
inline void checkSplitterAgrees(const QByteArray& data, const QList<QByteArray>& lines)
{
    constexpr qsizetype kLimit = 16;
    TextLineSplitter splitter(kLimit);
    QList<TextLine> split;
    const qsizetype piece = 1 + (data.isEmpty() ? 0 : data.back() & 7);
    for (qsizetype at = 0; at < data.size(); at += piece)
        splitter.feed(data.constData() + at, std::min(piece, data.size() - at), split);
    splitter.finish(split);
    check(split.size() == lines.size());
    for (qsizetype i = 0; i < std::min(split.size(), lines.size()); ++i) {
        check(split[i].tooLong == (lines[i].size() > kLimit));
        check(split[i].bytes == lines[i].left(kLimit));
    }
}

// Every line of the data; checks that no line holds a line end or a byte 26, and that the
// lines written back with CR LF read as the same lines.
inline QList<QByteArray> checkedLines(const QByteArray& data)
{
    TextFileReader reader;
    reader.setData(data);
    QList<QByteArray> lines;
    QByteArray written;
    while (!reader.atEnd()) {
        const QByteArray line = reader.readLine();
        check(!line.contains('\n') && !line.contains('\r') && !line.contains('\x1a'));
        lines.append(line);
        written += line + "\r\n";
    }
    reader.setData(written);
    for (const QByteArray& line : lines)
        check(reader.readLine() == line);
    check(reader.atEnd());
    checkSplitterAgrees(data, lines);
    return lines;
}
