// The engine's connection to the sound server, made and let go beside the window's thread:
// BASS_Init waits up to seconds for a server that takes the connection and does not answer,
// and BASS_Free waits for a connection being made meanwhile. The window's thread waits for
// neither. The tasks of all engine starts run one after another, in the order they were
// given, on a thread that lives while there is one to run: a free given after a start runs
// after it.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class EngineStart : public QObject {
    Q_OBJECT

public:
    struct Result {
        bool ok = false;
        int fehler = 0;  // BASS_ErrorGetCode of a failed BASS_Init
    };

    EngineStart() = default;
    // Waits for its tasks still queued or under way.
    ~EngineStart() override;
    EngineStart(const EngineStart&) = delete;
    EngineStart& operator=(const EngineStart&) = delete;

    // BASS_Init, once; later calls do nothing.
    void run();
    // BASS_Free, then BASS_Init when `connect`; `renewed` tells when it is done.
    void renew(bool connect);
    // BASS_Free; the caller does not wait for it.
    void release();
    // The first BASS_Init's result once it has returned.
    std::optional<Result> result() const;

signals:
    // The first BASS_Init has returned; emitted on the start's thread.
    void finished(bool ok, int fehler);
    // A renewal is done (ok and fehler: its BASS_Init's, or true and 0 without one); emitted
    // on the start's thread.
    void renewed(bool ok, int fehler);

private:
    void post(std::function<void()> task);

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    int pending_ = 0;  // tasks given and not yet done
    bool started_ = false;
    std::optional<Result> result_;
};
