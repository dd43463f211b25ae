// The three global hot keys: Pause plays, pauses or (pressed twice) mutes; Print is
// quieter, Scroll_Lock louder. They act whether the window is shown, hidden or behind.
#include "state/TForm1.h"

#include "error.h"
#include "shell/hotkeys.h"

#include <QTimer>

namespace {
constexpr std::uint32_t kPause = 0xff13;
constexpr std::uint32_t kPrint = 0xff61;
constexpr std::uint32_t kScrollLock = 0xff14;
}  // namespace

void TForm1::hotkeys_registrieren()
{
    hotkeys = new HotKeys([this](std::uint32_t id) { guarded([&] { WMHotKey(id); }); }, this);
    hotkey_play = hotkeys->add("MyHotKey_play", kPause);
    hotkey_leiser = hotkeys->add("MyHotKey_leiser", kPrint);
    hotkey_lauter = hotkeys->add("MyHotKey_lauter", kScrollLock);
}

void TForm1::hotkeys_freigeben()
{
    delete hotkeys;
    hotkeys = nullptr;
}

void TForm1::WMHotKey(std::uint32_t id)
{
    if (id == 0)
        return;
    if (id == hotkey_play) {
        if (mute_timer->isActive()) {
            stumm = true;
        } else {
            mute_timer->start();
            stumm = false;
        }
    } else if (id == hotkey_leiser) {
        leisermachen();
    } else if (id == hotkey_lauter) {
        lautermachen();
    }
}
