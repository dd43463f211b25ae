// The work of the argument intake, of loading playlist files and of adding many songs at once
// (the button "alle", a drop), in turns: a file is read beside the window's thread and its
// lines, or the lines given at once, are handled on it in slices of a few milliseconds, so that
// the window paints and answers meanwhile; what comes while a file is being taken in waits
// for it. A PlayerError that a handler throws is shown, and the rest of that file is
// dropped, as an event handler that throws ends.
#pragma once

#include "textfile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

class QTimer;
class TextFileFeed;

class IntakeQueue : public QObject {
    Q_OBJECT

public:
    // What a reading does on the window's thread, each step optional but `line`; `check` runs
    // on the reading thread (TextFileFeed).
    struct Reading {
        std::function<bool(const TextLine&)> check;        // sets each line's `passed`
        std::function<void()> begin;                       // its turn has come
        std::function<void()> opened;                      // the file opened
        std::function<void(const TextLine&)> line;         // each line, in file order
        std::function<void(int error, bool opened)> done;  // the end (error 0) or a failure (errno)
    };

    // wanted() false: the window goes; what is left is dropped.
    IntakeQueue(std::function<bool()> wanted, QObject* parent = nullptr);
    ~IntakeQueue() override;

    // A file is being read or work waits.
    bool busy() const { return current_ != nullptr || !waiting_.empty(); }
    // Reads a file in its turn: at once when the queue is not busy.
    void read(const QString& path, Reading reading);
    // Takes the lines given in their turn as a file's that opened and holds them; `check`
    // is not run.
    void take(QList<TextLine> lines, Reading reading);
    // Runs a task once what was queued before it is done.
    void queue(std::function<void()> task);
    // Drops the file being read and all that waits.
    void drop();

private:
    struct Job;

    void add(std::shared_ptr<Job> job);
    // Starts what waits, up to the next file to read.
    void next();
    void slice();
    // Handles one line or takes the next lines; false when the reading thread is awaited.
    bool step();
    // The lines given to the current job, once it is told it opened; then its end.
    bool takeGiven();
    // Tells the current job its file opened; false when it threw or dropped the queue.
    bool tellOpened();
    void finish(int error, bool opened);
    // The current file is dropped (a handler threw): on to the next.
    void abandon();
    // Runs one handler; false when it threw (the error is shown).
    template <class F, class... Args>
    static bool call(const F& handler, Args&&... args);

    std::function<bool()> wanted_;
    std::deque<std::shared_ptr<Job>> waiting_;
    std::shared_ptr<Job> current_;
    std::unique_ptr<TextFileFeed> feed_;
    QList<TextLine> taken_;  // lines taken from the feed, from taken_[next_] on not yet handled
    qsizetype next_ = 0;
    bool openedToldOf_ = false;
    bool slicing_ = false;
    QTimer* slices_ = nullptr;
};
