// The three global hot keys: Pause plays, pauses or (pressed twice) mutes; Print is
// quieter, Scroll_Lock louder. They act whether the window is shown, hidden or behind.
// Without X11 key grabs (Wayland) the desktop portal binds them, where one offers it.
#include "state/TForm1.h"

#include "error.h"
#include "shell/hotkeys.h"
#include "shell/portal_shortcuts.h"
#include "shell/shell_state.h"

#include <QDBusConnection>
#include <QTimer>

namespace {
constexpr std::uint32_t kPause = 0xff13;
constexpr std::uint32_t kPrint = 0xff61;
constexpr std::uint32_t kScrollLock = 0xff14;
}  // namespace

void TForm1::hotkeys_registrieren()
{
    shell_->hotkeys = new HotKeys([this](std::uint32_t id) { guarded([&] { WMHotKey(id); }); }, this);
    shell_->hotkey_play = shell_->hotkeys->add("MyHotKey_play", kPause);
    shell_->hotkey_leiser = shell_->hotkeys->add("MyHotKey_leiser", kPrint);
    shell_->hotkey_lauter = shell_->hotkeys->add("MyHotKey_lauter", kScrollLock);
    if (shell_->hotkey_play == 0 && shell_->hotkey_leiser == 0 && shell_->hotkey_lauter == 0)
        portal_hotkeys_anmelden(QDBusConnection::sessionBus());
}

// The portal's shortcuts get the player's own identifiers; no X11 atom exists to clash.
void TForm1::portal_hotkeys_anmelden(const QDBusConnection& bus)
{
    shell_->hotkey_play = 1;
    shell_->hotkey_leiser = 2;
    shell_->hotkey_lauter = 3;
    const QList<PortalShortcuts::Shortcut> tasten{
        {QStringLiteral("play"), QStringLiteral("Abspielen / Pause, zweimal: stumm"), QStringLiteral("Pause")},
        {QStringLiteral("leiser"), QStringLiteral("Leiser"), QStringLiteral("Print")},
        {QStringLiteral("lauter"), QStringLiteral("Lauter"), QStringLiteral("Scroll_Lock")},
    };
    shell_->portal_hotkeys = new PortalShortcuts(bus, tasten, [this](const QString& name) {
        const std::uint32_t id = name == QLatin1String("play") ? shell_->hotkey_play
            : name == QLatin1String("leiser")                ? shell_->hotkey_leiser
            : name == QLatin1String("lauter")                ? shell_->hotkey_lauter
                                                              : 0;
        guarded([&] { WMHotKey(id); });
    }, this);
}

void TForm1::hotkeys_freigeben()
{
    delete shell_->hotkeys;
    shell_->hotkeys = nullptr;
    delete shell_->portal_hotkeys;
    shell_->portal_hotkeys = nullptr;
}

void TForm1::WMHotKey(std::uint32_t id)
{
    if (id == 0)
        return;
    if (id == shell_->hotkey_play) {
        playtaste_gedrueckt();
    } else if (id == shell_->hotkey_leiser) {
        leisermachen();
    } else if (id == shell_->hotkey_lauter) {
        lautermachen();
    }
}
