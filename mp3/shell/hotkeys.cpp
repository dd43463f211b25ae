/*
 * Grabs keys on the X root window and reports each press to a handler by the key's identifier. The
 * constructor reads the keyboard and modifier maps once and derives the lock masks; add and remove
 * then grab and release every key code of a key under each of those masks. Presses come back
 * through Qt's native event filter, which matches them by key code alone. The connection is Qt's
 * own and is not closed here; without one, add returns 0 and no filter is installed.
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

// xcb hands out replies from malloc, so they are released with free, not delete.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The modifier mask (Mod1..Mod5, Lock) that one of the key codes is bound to, 0 when none.
std::uint16_t modifierMaskOf(const xcb_get_modifier_mapping_reply_t* map, const QList<std::uint8_t>& codes)
{
    if (!map || codes.isEmpty())
        return 0;
    const xcb_keycode_t* mods = xcb_get_modifier_mapping_keycodes(map);
    const int perMod = map->keycodes_per_modifier;
    // The map is eight rows of perMod codes: Shift, Lock, Control, Mod1 to Mod5, with 0 in unused
    // slots. Row m stands for bit m, so a code found in row 4 gives 0x10, which is Mod2.
    for (int m = 0; m < 8; ++m)
        for (int i = 0; i < perMod; ++i)
            if (mods[m * perMod + i] != 0 && codes.contains(mods[m * perMod + i]))
                return std::uint16_t(1u << m);
    return 0;
}

std::uint32_t internAtom(xcb_connection_t* c, const char* name)
{
    // The 0 after the connection makes the server create the atom if it does not exist; the same
    // name gives the same value each time.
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
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    root_ = xcb_setup_roots_iterator(setup).data->root;
    // Both maps asked for at once: one wait for the X server.
    firstCode_ = setup->min_keycode;
    // The last argument is a count, hence the + 1: codes 8 to 255 are 248 codes.
    const auto keyboard = xcb_get_keyboard_mapping(connection_, firstCode_, std::uint8_t(setup->max_keycode - firstCode_ + 1));
    const auto modifiers = xcb_get_modifier_mapping(connection_);
    Reply<xcb_get_keyboard_mapping_reply_t> keyMap(xcb_get_keyboard_mapping_reply(connection_, keyboard, nullptr), &std::free);
    Reply<xcb_get_modifier_mapping_reply_t> modMap(xcb_get_modifier_mapping_reply(connection_, modifiers, nullptr), &std::free);
    if (keyMap) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keyMap.get());
        keysyms_ = QList<std::uint32_t>(syms, syms + xcb_get_keyboard_mapping_keysyms_length(keyMap.get()));
        keysymsPerCode_ = keyMap->keysyms_per_keycode;
    }
    // keycodesOf reads the key syms stored just above, so this must come after them. A lock key
    // that is bound to no modifier contributes 0.
    const std::uint16_t locks[] = {XCB_MOD_MASK_LOCK, modifierMaskOf(modMap.get(), keycodesOf(kNumLock)),
                                   modifierMaskOf(modMap.get(), keycodesOf(kScrollLock))};
    // Every combination of the lock masks, none included.
    for (unsigned bits = 0; bits < 8; ++bits) {
        // X matches a grab against the exact modifier state, so each combination needs its own
        // grab. With locks 0x02, 0x10 and 0 the eight rounds yield only 0, 0x02, 0x10 and 0x12;
        // repeats are dropped.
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
    // remove takes the entry out of keys_, so the list shrinks on each round until it is empty.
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
    // A key sym the keyboard does not have yields no codes: nothing is grabbed, yet the identifier
    // is returned. Nor does a refused grab show in the result, as the requests are not checked
    // here.
    Key key{id, keycodesOf(keysym)};
    for (std::uint8_t code : key.keycodes)
        grab(code, true);
    // xcb buffers requests; without the flush the grabs could sit there unsent.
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

QList<std::uint8_t> HotKeys::keycodesOf(std::uint32_t keysym) const
{
    QList<std::uint8_t> codes;
    for (qsizetype i = 0; keysymsPerCode_ > 0 && i < keysyms_.size(); ++i) {
        // The key syms lie in groups of keysymsPerCode_: with a first code of 8 and 7 per code,
        // index 15 belongs to code 8 + 15 / 7 = 10. The loop condition keeps a missing map from
        // causing a division by zero. One code can hold the same key sym in several columns, hence
        // the check for duplicates.
        const auto code = std::uint8_t(firstCode_ + i / keysymsPerCode_);
        if (keysyms_[i] == keysym && !codes.contains(code))
            codes.append(code);
    }
    return codes;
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
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // Grabs are made on the root window, so presses reported for other windows are left to Qt.
    if (press->event != root_)
        return false;
    std::uint32_t id = 0;
    for (const Key& key : keys_)
        if (key.keycodes.contains(press->detail))
            id = key.id;
    if (id == 0)
        return false;
    // The handler runs inside the event filter, before Qt goes on; returning true then keeps the
    // press from Qt's own handling.
    handler_(id);
    return true;
}
