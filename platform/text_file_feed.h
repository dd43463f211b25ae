// A text file read on a thread of its own, its lines taken in portions by the thread that
// started it: a window reads a long file without waiting on the disk.
#pragma once

#include "textfile.h"

#include <QList>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class TextFileFeed {
public:
    enum class State {
        opening,  // nothing is known yet
        reading,  // opened; more lines may come
        ended,    // the lines taken were the last
        failed,   // opening (opened() false) or a read failed after the lines taken; see error()
    };

    // Opens `path` as a regular file (openRegularFile) and reads it. `wake` runs on the reading
    // thread whenever there is something new to take after take() found nothing left. `check`,
    // when given, runs on the reading thread for each line that is not too long and sets its
    // `passed`: work on a line that may wait on the disk.
    using Check = std::function<bool(const TextLine& line)>;
    TextFileFeed(const QString& path, std::function<void()> wake, Check check = {});
    // Stops reading (after the read under way) and waits for the thread.
    ~TextFileFeed();
    TextFileFeed(const TextFileFeed&) = delete;
    TextFileFeed& operator=(const TextFileFeed&) = delete;

    // Moves up to `max` lines, in file order, to the end of `lines`; the state after them.
    State take(QList<TextLine>& lines, qsizetype max);
    bool opened() const;
    int error() const;  // the errno value once failed

private:
    void run(const QString& path);
    // Waits until there is room for more lines; false when reading is to stop.
    bool waitForRoom(std::unique_lock<std::mutex>& lock);
    void hand(QList<TextLine>& lines, std::unique_lock<std::mutex>& lock);

    std::function<void()> wake_;
    Check check_;
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<TextLine> lines_;
    qsizetype aheadBytes_ = 0;
    bool opened_ = false;
    bool done_ = false;       // no more lines will come
    int error_ = 0;
    bool stopping_ = false;
    bool awaited_ = true;     // the taker found nothing left: the next news wakes it
    std::thread thread_;
};
