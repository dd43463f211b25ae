/*
 * Works through queued jobs one at a time on the thread of its owner, in short slices between
 * events. add puts a job into waiting_ and next starts it: a task runs there and then, while a
 * file or a given list becomes current_. From then on slice calls step until its time is up, the
 * reader has nothing ready or the job is over; finish and abandon both lead back to next. Handlers
 * may call drop at any point, so code that runs after one compares current_ with the job it
 * started with.
 */
#include "shell/intake_queue.h"

#include "error.h"
#include "log.h"
#include "text_file_feed.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {
// A slice's time on the window's thread; then the window's events run.
constexpr qint64 kSliceMs = 5;
// Lines taken from the reading thread at once.
constexpr qsizetype kTakeLines = 256;
// Work that waits at most; more pushes the oldest waiting out.
constexpr std::size_t kMaxWaiting = 16;
}  // namespace

// Shared, so that a job and its handlers outlive a drop made from inside one of them.
struct IntakeQueue::Job {
    QString path;
    Reading reading;
    std::function<void()> task;  // a job without a file
    bool given = false;          // its lines are given, not read
    QList<TextLine> lines;
};

IntakeQueue::IntakeQueue(std::function<bool()> wanted, QObject* parent)
    : QObject(parent), wanted_(std::move(wanted)), slices_(new QTimer(this))
{
    slices_->setSingleShot(true);
    // With an interval of 0 the timer fires once the events already pending have been handled.
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, &IntakeQueue::slice);
}

// The reading thread ends here, while its wake-ups can still be posted to this object.
IntakeQueue::~IntakeQueue() { drop(); }

void IntakeQueue::read(const QString& path, Reading reading)
{
    auto job = std::make_shared<Job>();
    job->path = path;
    job->reading = std::move(reading);
    add(std::move(job));
}

void IntakeQueue::take(QList<TextLine> lines, Reading reading)
{
    auto job = std::make_shared<Job>();
    job->path = QStringLiteral("%1 songs").arg(lines.size());
    job->given = true;
    job->lines = std::move(lines);
    job->reading = std::move(reading);
    add(std::move(job));
}

void IntakeQueue::queue(std::function<void()> task)
{
    auto job = std::make_shared<Job>();
    job->task = std::move(task);
    add(std::move(job));
}

void IntakeQueue::drop()
{
    // No done handler is called for the jobs dropped here.
    slices_->stop();
    waiting_.clear();
    feed_.reset();
    current_.reset();
    taken_.clear();
    next_ = 0;
}

void IntakeQueue::add(std::shared_ptr<Job> job)
{
    // The current job is not counted: with 16 waiting, the next one added pushes out the front
    // one, whose handlers never run.
    if (waiting_.size() >= kMaxWaiting) {
        qCWarning(mp3Shell).noquote() << "too much waits to be taken in; dropped:"
                                      << (waiting_.front()->path.isEmpty() ? QStringLiteral("a song") : waiting_.front()->path);
        waiting_.pop_front();
    }
    waiting_.push_back(std::move(job));
    next();
}

void IntakeQueue::next()
{
    // Tasks run one after another in this loop; it ends as soon as a job with lines becomes
    // current_.
    while (!current_ && !waiting_.empty()) {
        const std::shared_ptr<Job> job = std::move(waiting_.front());
        waiting_.pop_front();
        if (job->task) {
            call(job->task);
            continue;
        }
        // A begin that throws skips the job before it is current, so its done is not called.
        if (!call(job->reading.begin))
            continue;
        current_ = job;
        openedToldOf_ = false;
        taken_.clear();
        next_ = 0;
        if (job->given) {
            slices_->start();
            continue;
        }
        // Posted from the reading thread; this object outlives the feed.
        feed_ = std::make_unique<TextFileFeed>(
            job->path, [this] { QMetaObject::invokeMethod(this, &IntakeQueue::slice, Qt::QueuedConnection); },
            job->reading.check);
    }
}

void IntakeQueue::slice()
{
    // A handler that lets events run can bring a wake-up in here again; the outer slice carries on
    // with the work instead.
    if (slicing_ || !current_)
        return;
    slicing_ = true;
    QElapsedTimer clock;
    clock.start();
    bool more = true;
    // The clock is read only between steps, so one slow handler can overrun the slice.
    while (current_ && more && clock.elapsed() < kSliceMs) {
        if (!wanted_()) {
            drop();
            break;
        }
        more = step();
    }
    slicing_ = false;
    // When more is false the reading thread's wake-up calls slice again, and a timer would only
    // spin.
    if (current_ && more)
        slices_->start();
}

bool IntakeQueue::step()
{
    if (next_ < taken_.size()) {
        // Kept while it runs: a handler may drop the queue.
        const std::shared_ptr<Job> job = current_;
        // Moved out and counted before the call, since a drop inside the handler clears taken_ and
        // next_.
        const TextLine line = std::move(taken_[next_++]);
        // If the handler dropped the queue before it threw, current_ may already be another job,
        // which must not be abandoned.
        if (!call(job->reading.line, line) && current_ == job)
            abandon();
        return true;
    }
    taken_.clear();
    next_ = 0;
    if (!feed_)
        return takeGiven();
    const TextFileFeed::State state = feed_->take(taken_, kTakeLines);
    const bool opened = feed_->opened();
    // The opened handler runs before the first line is handled. True is returned on failure too,
    // so that slice looks at current_ afresh.
    if (opened && !openedToldOf_ && !tellOpened())
        return true;
    // Lines just taken come before the state, so that done does not overtake the last of them.
    if (!taken_.isEmpty())
        return true;
    if (state == TextFileFeed::State::opening || state == TextFileFeed::State::reading)
        return false;
    finish(state == TextFileFeed::State::failed ? feed_->error() : 0, opened);
    return true;
}

bool IntakeQueue::takeGiven()
{
    // Reached twice for a given list: first to announce it and move its lines over, then, with
    // those used up, to end it. Three lines thus take five steps.
    if (openedToldOf_) {
        finish(0, true);
        return true;
    }
    const std::shared_ptr<Job> job = current_;
    if (tellOpened())
        taken_ = std::move(job->lines);
    return true;
}

bool IntakeQueue::tellOpened()
{
    // Set before the call, so that the handler is not run twice for one job.
    openedToldOf_ = true;
    const std::shared_ptr<Job> job = current_;
    if (!call(job->reading.opened)) {
        if (current_ == job)
            abandon();
        return false;
    }
    return current_ == job;
}

void IntakeQueue::finish(int error, bool opened)
{
    // current_ is emptied before done runs, so done can queue new work that starts at once; the
    // next() below then finds a current job and leaves it alone.
    const std::shared_ptr<Job> job = std::move(current_);
    feed_.reset();
    taken_.clear();
    next_ = 0;
    call(job->reading.done, error, opened);
    next();
}

void IntakeQueue::abandon()
{
    // Unlike finish, this does not call the job's done.
    feed_.reset();
    current_.reset();
    taken_.clear();
    next_ = 0;
    next();
}

template <class F, class... Args>
bool IntakeQueue::call(const F& handler, Args&&... args)
{
    // A handler that was not set counts as a success.
    if (!handler)
        return true;
    // Only PlayerError is caught; other exceptions pass through to the caller.
    try {
        handler(std::forward<Args>(args)...);
        return true;
    } catch (const PlayerError& e) {
        presentError(e.text(), e.detail());
        return false;
    }
}
