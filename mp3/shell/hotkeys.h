// Global hot keys on X11: key grabs on the root window, each also with the NumLock,
// CapsLock and ScrollLock masks so that a lit lock key does not hide them. Without an
// X11 connection (offscreen, Wayland) no key is registered.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <functional>

struct xcb_connection_t;

// Owned by its parent: the keys are released when it goes, at the latest.
class HotKeys : public QObject, public QAbstractNativeEventFilter {
public:
    using Handler = std::function<void(std::uint32_t id)>;
    HotKeys(Handler handler, QObject* parent);
    ~HotKeys() override;

    // Grabs every key code of the key sym; returns the key's identifier (the value of the
    // atom with the given name), 0 when there is no X11 connection.
    std::uint32_t add(const char* atomName, std::uint32_t keysym);
    // Ungrabs the key of that identifier.
    void remove(std::uint32_t id);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Key {
        std::uint32_t id;
        QList<std::uint8_t> keycodes;
    };
    void grab(std::uint8_t keycode, bool on);
    QList<std::uint8_t> keycodesOf(std::uint32_t keysym) const;

    Handler handler_;
    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    // The keyboard's key syms as read once: keysymsPerCode_ for each code from firstCode_ on.
    std::uint8_t firstCode_ = 0;
    int keysymsPerCode_ = 0;
    QList<std::uint32_t> keysyms_;
    QList<std::uint16_t> lockMasks_;
    QList<Key> keys_;
};
