// Text files of the player: read line by line by the common rules, written with CR LF.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Reads a whole text file at open and hands it out line by line. A line ends at LF, with
// or without CR before it; a CR that no LF follows is dropped; a byte 26 ends the file;
// the last line needs no line end. Lines are bytes, exactly as stored.
class TextFileReader {
public:
    // False when the file cannot be opened; *error then holds the errno value.
    bool open(const QString& path, int* error = nullptr);
    // Takes the bytes of a file read otherwise.
    void setData(QByteArray data);
    // True at the end of the data or at a byte 26.
    bool atEnd() const;
    // The next line; empty at the end.
    QByteArray readLine();

private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

// Opens a regular file for reading without blocking: a FIFO, a device, a socket or a folder
// is refused at once, as a file that cannot be opened. The descriptor, or -1 with *error set
// to ENOENT (no such file) or EACCES.
int openRegularFile(const QString& path, int* error = nullptr);

// Every line of a file by the rules above. Throws ioError when it cannot be opened.
QList<QByteArray> readTextLines(const QString& path);

// Writes each line followed by CR LF, replacing the file atomically: the data goes to a
// temporary file in the same folder, is flushed and renamed over the old one. A failure
// throws ioError and leaves the old file whole. A write-protected file is not replaced.
void writeTextFileAtomically(const QString& path, const QList<QByteArray>& lines);
