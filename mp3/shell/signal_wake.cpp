/*
 * Turns asynchronous signals into ordinary calls from the event loop through a non-blocking pipe.
 * The handler writes the signal's number as one byte, the notifier sees the pipe become readable,
 * and readSignals passes each byte on. The pipe is shared by the whole process, so a second object
 * stays unarmed while the first holds it.
 */
#include "signal_wake.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

int wakePipe[2] = {-1, -1};

void onSignal(int signal)
{
    // The interrupted code may be about to read errno, which a failing write would change.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    errno = saved;
}

void handleWith(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}
}  // namespace

SignalWake::SignalWake(std::function<void(int)> onSignal, QObject* parent) : QObject(parent), onSignal_(std::move(onSignal))
{
    if (wakePipe[0] >= 0 || ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalWake::readSignals);
    // Installed last, when the pipe is open; the :: picks the handler above, not the parameter of
    // the same name.
    handleWith(::onSignal);
}

SignalWake::~SignalWake()
{
    if (!notifier_)
        return;
    // The default actions return before the pipe closes, so no handler writes to a closed or
    // reused descriptor.
    handleWith(SIG_DFL);
    delete notifier_;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}

void SignalWake::readSignals()
{
    unsigned char byte = 0;
    while (::read(wakePipe[0], &byte, 1) == 1) {
        if (onSignal_)
            onSignal_(byte);
    }
}
