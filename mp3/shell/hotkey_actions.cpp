// The three global hot keys: Pause plays, pauses or (pressed twice) mutes; Print is
// quieter, Scroll_Lock louder. They act whether the window is shown, hidden or behind.
// Without X11 key grabs (Wayland) the desktop portal binds them, where one offers it.
#include "state/TForm1.h"

#include "error.h"
#include "shell/hotkeys.h"
#include "shell/portal_shortcuts.h"

#include <QDBusConnection>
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
    if (hotkey_play == 0 && hotkey_leiser == 0 && hotkey_lauter == 0)
        portal_hotkeys_anmelden(QDBusConnection::sessionBus());
}

// The portal's shortcuts get the player's own identifiers; no X11 atom exists to clash.
void TForm1::portal_hotkeys_anmelden(const QDBusConnection& bus)
{
    hotkey_play = 1;
    hotkey_leiser = 2;
    hotkey_lauter = 3;
    const QList<PortalShortcuts::Shortcut> tasten{
        {QStringLiteral("play"), QStringLiteral("Abspielen / Pause, zweimal: stumm"), QStringLiteral("Pause")},
        {QStringLiteral("leiser"), QStringLiteral("Leiser"), QStringLiteral("Print")},
        {QStringLiteral("lauter"), QStringLiteral("Lauter"), QStringLiteral("Scroll_Lock")},
    };
    portal_hotkeys = new PortalShortcuts(bus, tasten, [this](const QString& name) {
        const std::uint32_t id = name == QLatin1String("play") ? hotkey_play
            : name == QLatin1String("leiser")                ? hotkey_leiser
            : name == QLatin1String("lauter")                ? hotkey_lauter
                                                              : 0;
        guarded([&] { WMHotKey(id); });
    }, this);
}

void TForm1::hotkeys_freigeben()
{
    delete hotkeys;
    hotkeys = nullptr;
    delete portal_hotkeys;
    portal_hotkeys = nullptr;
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
