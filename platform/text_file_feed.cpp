/*
 * Passes lines from a reading thread to a taker through a queue guarded by one mutex. run() reads
 * chunks, splits them and hands the lines over; take() moves them out. Two signals tie the sides
 * together: room_ holds the reader back while the queue is full, and awaited_ makes it call wake_
 * once after the taker found the queue empty. Both callbacks run with the mutex released, so wake_
 * may call take().
 */
#include "text_file_feed.h"

#include <cerrno>
#include <unistd.h>

namespace {
constexpr qsizetype kChunkBytes = 64 * 1024;
// Bytes of lines read ahead of the taker (each line counted with its bookkeeping): the
// reading thread waits beyond this.
constexpr qsizetype kMaxAheadBytes = 1 << 20;
constexpr qsizetype kLineOverhead = 64;

qsizetype weight(const TextLine& line) { return line.bytes.size() + kLineOverhead; }
}  // namespace

// thread_ is declared last and so starts when the other members exist, which run() uses at once.
TextFileFeed::TextFileFeed(const QString& path, std::function<void()> wake, Check check)
    : wake_(std::move(wake)), check_(std::move(check)), thread_([this, path] { run(path); })
{
}

TextFileFeed::~TextFileFeed()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    thread_.join();
}

TextFileFeed::State TextFileFeed::take(QList<TextLine>& lines, qsizetype max)
{
    std::unique_lock lock(mutex_);
    // Read before lines are removed: only a full queue can have the reader waiting.
    const bool wasFull = aheadBytes_ >= kMaxAheadBytes;
    for (qsizetype n = 0; n < max && !lines_.empty(); ++n) {
        aheadBytes_ -= weight(lines_.front());
        lines.append(std::move(lines_.front()));
        lines_.pop_front();
    }
    const bool left = !lines_.empty();
    awaited_ = !left;
    // Queued lines come before the end: even with done_ set and an error stored, the state stays
    // reading until the last line is taken.
    const State state = !opened_ && !done_ ? State::opening
                        : left || !done_   ? State::reading
                        : error_ != 0      ? State::failed
                                           : State::ended;
    lock.unlock();
    if (wasFull)
        room_.notify_one();
    return state;
}

bool TextFileFeed::opened() const
{
    const std::lock_guard lock(mutex_);
    return opened_;
}

int TextFileFeed::error() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

void TextFileFeed::run(const QString& path)
{
    int failure = 0;
    const int fd = openRegularFile(path, &failure);
    std::unique_lock lock(mutex_);
    opened_ = fd >= 0;
    lock.unlock();
    TextLineSplitter splitter;
    QList<TextLine> lines;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    while (fd >= 0 && !splitter.ended()) {
        const ssize_t n = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failure = EIO;
        if (n <= 0)
            break;
        splitter.feed(chunk.constData(), qsizetype(n), lines);
        lock.lock();
        if (!waitForRoom(lock))
            break;
        hand(lines, lock);
        lock.unlock();
    }
    if (fd >= 0)
        ::close(fd);
    splitter.finish(lines);
    if (!lock.owns_lock())
        lock.lock();
    if (!stopping_)
        hand(lines, lock);
    done_ = true;
    error_ = failure;
    const bool wake = awaited_ && !stopping_;
    awaited_ = false;
    lock.unlock();
    if (wake)
        wake_();
}

bool TextFileFeed::waitForRoom(std::unique_lock<std::mutex>& lock)
{
    // The limit is tested before a portion goes in, so the queue may exceed it by that portion's
    // weight.
    room_.wait(lock, [this] { return stopping_ || aheadBytes_ < kMaxAheadBytes; });
    return !stopping_;
}

void TextFileFeed::hand(QList<TextLine>& lines, std::unique_lock<std::mutex>& lock)
{
    if (lines.isEmpty())
        return;
    if (check_) {
        lock.unlock();
        // The lines still belong to this thread alone, so a slow check does not hold up take().
        for (TextLine& line : lines)
            line.passed = line.tooLong || check_(line);
        lock.lock();
    }
    for (TextLine& line : lines) {
        aheadBytes_ += weight(line);
        lines_.push_back(std::move(line));
    }
    lines.clear();
    if (!awaited_)
        return;
    awaited_ = false;
    lock.unlock();
    wake_();
    lock.lock();
}
