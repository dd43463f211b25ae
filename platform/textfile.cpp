/*
 * Reads text files whole or piece by piece under the same line rules, and replaces them through a
 * temporary file. TextFileReader gets its descriptor from openRegularFile, keeps all the data and
 * moves a position through it. TextLineSplitter gets bytes from its caller and carries an
 * unfinished line from one feed() to the next, so finish() must follow the last piece.
 * writeTextFileAtomically compares first and writes only when the content differs.
 */
#include "textfile.h"

#include "error.h"
#include "file_name.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kEndOfFile = 26;

bool readAll(int fd, QByteArray& data)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
        if (n > 0)
            data.append(chunk, qsizetype(n));
    }
}

// True when the file at `target` holds exactly `data`.
bool holdsAlready(const QByteArray& target, const QByteArray& data)
{
    // O_NONBLOCK keeps the open from hanging should the name belong to a FIFO.
    const int fd = ::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray held;
    // The size is compared before the content, so a file of another length is not read.
    const bool same = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == data.size() && readAll(fd, held) &&
                      held == data;
    ::close(fd);
    return same;
}
}  // namespace

int openRegularFile(const QString& path, int* error)
{
    // Looked at before opening, so that a device is not even opened; checked again after.
    const QByteArray name = fileNameBytes(path);
    struct stat st {};
    const int fd = ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)
                       ? ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)
                       : -1;
    // The name may lead to another file between stat and open; fstat looks at the one really
    // opened.
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return fd;
    if (fd >= 0)
        ::close(fd);
    if (error)
        *error = ::access(name.constData(), F_OK) == 0 ? EACCES : ENOENT;
    return -1;
}

bool TextFileReader::open(const QString& path, int* error)
{
    // Cleared first, so that after a failed open the reader is empty and not still on its previous
    // file.
    setData({});
    int failure = 0;
    const int fd = openRegularFile(path, &failure);
    if (fd < 0) {
        if (error)
            *error = failure;
        return false;
    }
    QByteArray data;
    const bool read = readAll(fd, data);
    ::close(fd);
    if (!read) {
        if (error)
            *error = EIO;
        return false;
    }
    setData(std::move(data));
    return true;
}

void TextFileReader::setData(QByteArray data)
{
    data_ = std::move(data);
    pos_ = 0;
    const qsizetype eof = data_.indexOf(kEndOfFile);
    if (eof >= 0)
        data_.truncate(eof);
}

bool TextFileReader::atEnd() const { return pos_ >= data_.size(); }

QByteArray TextFileReader::readLine()
{
    if (atEnd())
        return {};
    // With "a\r\nb" the first call finds LF at 2, returns "a" and moves to 3; the second finds
    // none, returns "b" and moves to 4, the end.
    qsizetype end = data_.indexOf('\n', pos_);
    const qsizetype next = end < 0 ? data_.size() : end + 1;
    if (end < 0)
        end = data_.size();
    QByteArray line = data_.mid(pos_, end - pos_);
    pos_ = next;
    line.replace('\r', QByteArray());
    return line;
}

void TextLineSplitter::feed(const char* bytes, qsizetype size, QList<TextLine>& lines)
{
    for (qsizetype i = 0; i < size && !ended_;) {
        const char c = bytes[i];
        if (c == kEndOfFile) {
            // Must come before ended_ is set, as finish() appends nothing after that.
            finish(lines);
            ended_ = true;
            return;
        }
        if (c == '\n') {
            endLine(lines);
            ++i;
            continue;
        }
        // A CR sets this too: a file that ends in LF and a lone CR has an empty last line, just as
        // TextFileReader gives it.
        pending_ = true;
        if (c == '\r') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r' && bytes[end] != kEndOfFile)
            ++end;
        keep(bytes + i, end - i);
        i = end;
    }
}

void TextLineSplitter::keep(const char* bytes, qsizetype size)
{
    if (line_.tooLong)
        return;
    const qsizetype room = maxLine_ - line_.bytes.size();
    line_.bytes.append(bytes, std::min(size, room));
    // With 8190 of 8192 bytes held, a run of 2 still fits; of a run of 5 the first 2 are kept and
    // the line is marked.
    line_.tooLong = size > room;
}

void TextLineSplitter::finish(QList<TextLine>& lines)
{
    if (pending_ && !ended_)
        endLine(lines);
}

void TextLineSplitter::endLine(QList<TextLine>& lines)
{
    lines.append(std::move(line_));
    line_ = TextLine();
    pending_ = false;
}

void writeTextFileAtomically(const QString& path, const QList<QByteArray>& lines)
{
    const QByteArray target = fileNameBytes(path);
    if (access(target.constData(), F_OK) == 0 && access(target.constData(), W_OK) != 0)
        throw ioError(errno, true, path);

    QByteArray data;
    for (const QByteArray& line : lines) {
        data += line;
        data += "\r\n";
    }
    // Saving what the file holds already changes nothing and spares the disk a flush.
    if (holdsAlready(target, data))
        return;

    // The temporary file gets the usual mode of a new file (0666 less the umask).
    static std::atomic<unsigned> counter{0};
    // The process id keeps the names of two processes apart, the counter those of two calls;
    // O_EXCL refuses a name that exists.
    const QByteArray temp = target + ".tmp-" + QByteArray::number(getpid()) + '-'
                            + QByteArray::number(counter++);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw ioError(errno, true, path);
    const char* p = data.constData();
    qsizetype left = data.size();
    int failure = 0;
    while (left > 0 && failure == 0) {
        const ssize_t n = write(fd, p, size_t(left));
        if (n < 0) {
            if (errno != EINTR)
                failure = errno;
            continue;
        }
        p += n;
        left -= n;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (failure == 0 && fsync(fd) != 0)
        failure = errno;
    if (close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && rename(temp.constData(), target.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        // The rename is the last step that can fail, so the target still has its old content here.
        unlink(temp.constData());
        throw ioError(failure, true, path);
    }
}
