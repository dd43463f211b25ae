// File names are byte strings. Inside the player a path is a QString that carries its bytes:
// valid UTF-8 is decoded as usual, and every byte that is not part of valid UTF-8 becomes the
// lone surrogate U+DC00 + byte, which no valid UTF-8 can produce. fileNameBytes turns such a
// text back into exactly the bytes it came from. Every path that crosses a boundary (the disk,
// an argument, the hand-off, a file the player reads or writes) goes through this pair.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

QString fileNameText(const QByteArray& bytes);
QByteArray fileNameBytes(const QString& text);
// The path of a file:// URL, whose percent-encoded path holds the file name's bytes.
QString fileNameOfUrl(const QUrl& url);

// True when the path names a folder (links followed).
bool isFolder(const QString& path);
// The path with links, "." and ".." resolved; empty when it cannot be resolved.
QString canonicalPath(const QString& path);
// The working folder.
QString currentFolder();
// A relative path taken from the working folder; an absolute one as it is.
QString absolutePath(const QString& path);
