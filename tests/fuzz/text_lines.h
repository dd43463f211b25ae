// The common rules of the player's text files, checked on what TextFileReader hands out.
#pragma once

#include "fuzz_check.h"
#include "textfile.h"

#include <QByteArray>
#include <QList>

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
    return lines;
}
