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

// The longest line taken from a playlist file: a path (PATH_MAX is 4096 bytes) or an address
// as long as a server's request line may be (8 KB), with room for a "File1=" before it.
inline constexpr qsizetype kMaxLineBytes = 8192;

struct TextLine {
    QByteArray bytes;      // the line; of a line too long, its first maxLine bytes
    bool tooLong = false;  // longer than maxLine: not held whole
    bool passed = true;    // passed the check its reader made (TextFileFeed)
};

// Cuts the bytes of a text file, given piece by piece, into lines by the rules above, without
// holding more than one line: the rest of a line longer than `maxLine` is passed over.
class TextLineSplitter {
public:
    explicit TextLineSplitter(qsizetype maxLine = kMaxLineBytes) : maxLine_(maxLine) {}
    // Appends the lines that the bytes complete; nothing once a byte 26 was seen.
    void feed(const char* bytes, qsizetype size, QList<TextLine>& lines);
    // The file's end: appends its last line when it has no line end.
    void finish(QList<TextLine>& lines);
    // A byte 26 ended the file.
    bool ended() const { return ended_; }

private:
    void keep(const char* bytes, qsizetype size);
    void endLine(QList<TextLine>& lines);

    qsizetype maxLine_;
    TextLine line_;
    bool pending_ = false;  // bytes of a line came after the last line end
    bool ended_ = false;
};

// Opens a regular file for reading without blocking: a FIFO, a device, a socket or a folder
// is refused at once, as a file that cannot be opened. The descriptor, or -1 with *error set
// to ENOENT (no such file) or EACCES.
int openRegularFile(const QString& path, int* error = nullptr);

// Writes each line followed by CR LF, replacing the file atomically: the data goes to a
// temporary file in the same folder, is flushed and renamed over the old one. A failure
// throws ioError and leaves the old file whole. A write-protected file is not replaced.
void writeTextFileAtomically(const QString& path, const QList<QByteArray>& lines);
