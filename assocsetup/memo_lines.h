// A multi-line text field read and extended as a list of lines: every added line ends with a
// line break, so an empty line counts as a line and an empty field has none.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

QStringList memoLines(const QPlainTextEdit* memo);
void addMemoLine(QPlainTextEdit* memo, const QString& line);
