/*
 * Reads a text field as lines and appends to it, both taking a final line break as the end of the
 * last line.
 */
#include "memo_lines.h"

QStringList memoLines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    // "a\n\n" splits into "a", "" and ""; dropping the last piece leaves two lines.
    if (text.endsWith(u'\n'))
        lines.removeLast();
    return lines;
}

void addMemoLine(QPlainTextEdit* memo, const QString& line)
{
    const QString text = memo->toPlainText();
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::End);
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(line + u'\n');
}
