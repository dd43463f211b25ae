// The signals that end a session (SIGTERM, SIGHUP, SIGINT) wake the event loop: their handler
// only writes to a pipe, and `onSignal` runs on the thread that made the SignalWake, from its
// event loop. One at a time; the handlers go back to the default when it goes.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class SignalWake : public QObject {
public:
    explicit SignalWake(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~SignalWake() override;
    SignalWake(const SignalWake&) = delete;
    SignalWake& operator=(const SignalWake&) = delete;

    bool armed() const { return notifier_ != nullptr; }

private:
    void readSignals();

    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
