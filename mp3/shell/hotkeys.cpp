/*
 * Turns presses of system-wide keys into calls of the handler with an atom's value as identifier.
 * The constructor looks up the connection, the root window and the lock masks, then hooks into the
 * application's native events. add() resolves a key sym to its key codes and grabs them under each
 * lock mask; the event filter maps a press back from key code to identifier. Ungrabbing replays
 * the stored codes and masks, so lockMasks_ must stay as the constructor filled it.
 */
#include "hotkeys.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {
constexpr std::uint32_t kNumLock = 0xff7f;
constexpr std::uint32_t kScrollLock = 0xff14;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Reads the keyboard mapping in one request, a table with one row of perCode key syms for each key
// code. With first = 8 and perCode = 7, a match at index 15 is row 2, column 1, so key code 10. A
// sym found in several columns of a row adds its code once.
QList<std::uint8_t> keycodesOf(xcb_connection_t* c, std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const std::uint8_t first = setup->min_keycode;
    // X11 key codes run from 8 to 255, so the count is at most 248 and fits the one-byte cast
    // below.
    const int count = setup->max_keycode - first + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, std::uint8_t(count)), nullptr), &std::free);
    QList<std::uint8_t> codes;
    if (!map)
        return codes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int perCode = map->keysyms_per_keycode;
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < perCode; ++i)
            if (syms[k * perCode + i] == keysym && !codes.contains(std::uint8_t(first + k)))
                codes.append(std::uint8_t(first + k));
    return codes;
}

// The modifier mask (Mod1..Mod5, Lock) that a key sym is bound to, 0 when none.
std::uint16_t modifierMaskOf(xcb_connection_t* c, std::uint32_t keysym)
{
    const QList<std::uint8_t> codes = keycodesOf(c, keysym);
    Reply<xcb_get_modifier_mapping_reply_t> map(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr), &std::free);
    if (!map || codes.isEmpty())
        return 0;
    const xcb_keycode_t* mods = xcb_get_modifier_mapping_keycodes(map.get());
    const int perMod = map->keycodes_per_modifier;
    // The eight rows are Shift, Lock, Control and Mod1 to Mod5, and a zero key code marks an
    // unused slot. A match in row 4 gives 1 << 4 = 16, the mask of Mod2.
    for (int m = 0; m < 8; ++m)
        for (int i = 0; i < perMod; ++i)
            if (mods[m * perMod + i] != 0 && codes.contains(mods[m * perMod + i]))
                return std::uint16_t(1u << m);
    return 0;
}

std::uint32_t internAtom(xcb_connection_t* c, const char* name)
{
    // The 0 for only_if_exists has the server create a missing atom, so a result of 0 means the
    // request failed.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : 0;
}
}  // namespace

HotKeys::HotKeys(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), connection_(x11Connection())
{
    if (!connection_)
        return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // A lock key bound to no modifier contributes 0, which makes combinations coincide; the
    // contains() test below drops the repeats. With masks 2, 16 and 0 the eight rounds leave 0, 2,
    // 16 and 18.
    const std::uint16_t locks[] = {XCB_MOD_MASK_LOCK, modifierMaskOf(connection_, kNumLock),
                                   modifierMaskOf(connection_, kScrollLock)};
    // Every combination of the lock masks, none included.
    for (unsigned bits = 0; bits < 8; ++bits) {
        std::uint16_t mask = 0;
        for (unsigned i = 0; i < 3; ++i)
            if (bits & (1u << i))
                mask |= locks[i];
        if (!lockMasks_.contains(mask))
            lockMasks_.append(mask);
    }
    qApp->installNativeEventFilter(this);
}

HotKeys::~HotKeys()
{
    if (!connection_)
        return;
    qApp->removeNativeEventFilter(this);
    // remove() erases the first entry with the given identifier, here the front one, so each round
    // shortens the list and the loop ends.
    while (!keys_.isEmpty())
        remove(keys_.first().id);
}

std::uint32_t HotKeys::add(const char* atomName, std::uint32_t keysym)
{
    if (!connection_)
        return 0;
    const std::uint32_t id = internAtom(connection_, atomName);
    if (id == 0)
        return 0;
    Key key{id, keycodesOf(connection_, keysym)};
    for (std::uint8_t code : key.keycodes)
        grab(code, true);
    // xcb only queues the grabs; the flush sends them now instead of with some later request.
    xcb_flush(connection_);
    keys_.append(key);
    return id;
}

void HotKeys::remove(std::uint32_t id)
{
    for (qsizetype i = 0; i < keys_.size(); ++i) {
        if (keys_[i].id != id)
            continue;
        for (std::uint8_t code : keys_[i].keycodes)
            grab(code, false);
        xcb_flush(connection_);
        keys_.removeAt(i);
        return;
    }
}

// A key another client holds fails with BadAccess: that key is then simply missing.
void HotKeys::grab(std::uint8_t keycode, bool on)
{
    for (std::uint16_t mask : lockMasks_) {
        if (on)
            xcb_grab_key(connection_, 1, root_, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        else
            xcb_ungrab_key(connection_, keycode, root_, mask);
    }
}

bool HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it off leaves the plain event type.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    if (press->event != root_)
        return false;
    std::uint32_t id = 0;
    // The loop runs to the end, so when two entries share a key code the one added last decides.
    for (const Key& key : keys_)
        if (key.keycodes.contains(press->detail))
            id = key.id;
    if (id == 0)
        return false;
    handler_(id);
    return true;
}
