// The engine's connection to the sound server, made on a thread of its own: BASS_Init waits
// up to seconds for a server that takes the connection and does not answer, and the window's
// thread does not wait with it. The result is kept for a later look and signalled once.
#pragma once

#include <QObject>
#include <mutex>
#include <optional>
#include <thread>

class EngineStart : public QObject {
    Q_OBJECT

public:
    struct Result {
        bool ok = false;
        int fehler = 0;  // BASS_ErrorGetCode of a failed BASS_Init
    };

    EngineStart() = default;
    // Waits for a BASS_Init still under way.
    ~EngineStart() override;
    EngineStart(const EngineStart&) = delete;
    EngineStart& operator=(const EngineStart&) = delete;

    // Calls BASS_Init on the start's thread, once; later calls do nothing.
    void run();
    // BASS_Init's result once it has returned.
    std::optional<Result> result() const;

signals:
    // BASS_Init has returned; emitted on the start's thread.
    void finished(bool ok, int fehler);

private:
    mutable std::mutex mutex_;
    std::optional<Result> result_;
    std::thread thread_;
};
