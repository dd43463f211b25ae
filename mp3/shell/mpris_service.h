// The player on the desktop's session bus as org.mpris.MediaPlayer2.mp3, so that media keys,
// sound menus and lock screens control it. It only calls the window's operations and
// watches the window's state; the window knows nothing of it. It reads that state anew when
// the window says it changed (and when its own controls change), once per turn of the event
// loop however many changes come in it, and signals only what differs.
#pragma once

#include "shell/mpris_view.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QElapsedTimer>
#include <QObject>
#include <memory>

class TForm1;
class MprisPlayerAdaptor;
class MprisTagReader;

inline constexpr const char* kMprisServiceName = "org.mpris.MediaPlayer2.mp3";
inline constexpr const char* kMprisObjectPath = "/org/mpris/MediaPlayer2";

// The object on the bus: its adaptors carry the two interfaces. It is the D-Bus context of
// their calls too, through which a call is answered with an error.
class MprisService : public QObject, public QDBusContext {
    Q_OBJECT

public:
    // Puts the player on the bus; nullptr when the bus is not there or another player holds
    // the name. The player runs the same either way.
    static std::unique_ptr<MprisService> publish(TForm1& form, const QDBusConnection& bus);
    ~MprisService() override;

    TForm1& form() { return form_; }
    MprisView& view() { return view_; }

    // Reads the player's state and signals the properties that changed, and a jump of the
    // song's position.
    void refresh();
    // The player's state changed: refreshes once the current event is handled, once for all
    // changes until then.
    void refreshSoon();
    // The song was moved: signals its new position.
    void noteSeek();

private:
    MprisService(TForm1& form, const QDBusConnection& bus);
    bool registerOnBus();
    // Subscribes to the window's news of changes and to the controls whose values it reads.
    void watchForm();
    void notePosition(std::int64_t positionUs);

    TForm1& form_;
    QDBusConnection bus_;
    MprisView view_;
    MprisPlayerAdaptor* player_ = nullptr;
    bool refreshQueued_ = false;
    bool jumped_ = false;  // the window moved the song: the next refresh signals Seeked
    MprisSnapshot shown_;
    std::int64_t lastPositionUs_ = 0;
    QElapsedTimer sinceLastPosition_;
    std::unique_ptr<MprisTagReader> tags_;
};
