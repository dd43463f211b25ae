// The one way from the engine to the window. Engine callbacks (a stream's title and end, a
// station's connection, the sound server lost and back) and the next song's file, opened
// beside the window's thread, reach the bridge from the engine's threads; it emits them as
// signals on the window's thread, the thread it lives on. The window and the media control
// subscribe.
//
// Lifetime: close() (also run by the destructor) tears the way down. After it no signal is
// emitted; queued file opens are dropped; every stream the bridge attached a callback to is
// freed, so that the engine calls none of them any more (BASS_StreamFree and
// BASS_SetOutputNotify guarantee it); a result still on its way (an opened file's stream) is
// freed where it lands.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class SerialWorker;

class EngineBridge : public QObject {
    Q_OBJECT

public:
    explicit EngineBridge(QObject* parent = nullptr);
    ~EngineBridge() override;

    // ---- Attachments; each gives what its engine call gives. Window's thread only. ----
    // titleChanged for every meta text of the stream; titles that come faster than the window
    // takes them replace each other.
    bool watchTitles(std::uint32_t channel);
    // songEnded each time the stream's end is heard.
    bool watchEnd(std::uint32_t channel);
    // Connects a station (BASS_StreamConnectURL): stationConnected or stationFailed follows,
    // unless the stream is freed first.
    std::uint32_t connectStation(const QByteArray& url, std::uint32_t flags);
    // outputChanged from now on.
    void watchOutput();
    // Opens a file beside the window's thread as an auto-free stream; fileOpened follows with
    // the stream (0 when it cannot be opened), which then belongs to the receiver.
    void openFile(std::uint32_t request, const QByteArray& path);
    // Frees a stream the bridge attached a callback to (any stream may be given).
    void freeStream(std::uint32_t channel);
    // The window moved what plays to another place (a seek, another song): positionJumped.
    void announceJump(std::uint32_t channel, double seconds);

    // Tears the way down (see above). Idempotent.
    void close();
    bool isClosed() const { return closed_; }

    // The `user` of the bridge's engine callbacks, and the title callback as a stream's thread
    // calls it (tests hand titles in this way).
    void* token() const;
    static void onMeta(std::uint32_t sync, std::uint32_t channel, const char* data, void* user);

signals:
    void songEnded(std::uint32_t channel);
    void titleChanged(std::uint32_t channel, const QString& title);
    void stationConnected(std::uint32_t channel);
    void stationFailed(std::uint32_t channel, int error);
    void positionJumped(std::uint32_t channel, double seconds);
    void outputChanged(bool connected);
    void fileOpened(std::uint32_t request, std::uint32_t channel);

private:
    struct Link;
    // Remembers a stream with callbacks, and forgets those the engine is done with.
    void remember(std::uint32_t channel, bool endWatched);
    void deliverTitle();
    void deliverEnd(std::uint32_t channel);
    void deliverStation(std::uint32_t channel, bool ok, int error);
    void deliverFile(std::uint32_t request, std::uint64_t parcel);

    static void onEnd(std::uint32_t sync, std::uint32_t channel, const char* data, void* user);
    static void onReady(std::uint32_t channel, bool ok, void* user);
    static void onOutput(bool connected, void* user);

    struct Watched {
        std::uint32_t channel;
        bool endWatched;  // an end call may still be queued in the engine until the end is delivered
        bool endDelivered;
    };

    std::unique_ptr<Link> link_;  // what the engine's threads see; the callbacks' `user`
    std::vector<Watched> watched_;
    std::unique_ptr<SerialWorker> opener_;
    bool watchingOutput_ = false;
    bool closed_ = false;
};
