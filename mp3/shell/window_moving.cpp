// The window without a title bar: the "X" button, dragging by the title line, and the
// "Playliste" button's menu.
#include "state/TForm1.h"

#include "shell/shell_dialogs.h"
#include "shell/shell_state.h"

#include <QGuiApplication>
#include <QMenu>
#include <QWindow>

namespace {
constexpr int kSongLLinks = 152;  // left of SongL in the window
constexpr QPoint kMenueVersatz{136, 212};  // playlisteB's left - 40, its top + 20

// A Wayland client cannot place its window: the compositor places and moves it.
bool aufWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }
}  // namespace

void TForm1::exitBClick() { close(); }

void TForm1::SongLMouseDown(QPoint p)
{
    shell_->maus_x = p.x();
    shell_->maus_y = p.y();
    if (aufWayland() && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton) && windowHandle())
        windowHandle()->startSystemMove();
}

void TForm1::SongLMouseMove(Qt::MouseButtons buttons, QPoint cursor)
{
    if (buttons.testFlag(Qt::LeftButton) && !aufWayland())
        move(cursor.x() - shell_->maus_x - kSongLLinks, cursor.y() - shell_->maus_y);
}

// On Wayland the window's place is unknown to it; the last place the player knew stays.
QPoint TForm1::fenster_position() const
{
    return aufWayland() ? QPoint(shell_->fenster_links, shell_->fenster_oben) : pos();
}

void TForm1::fenster_platzieren() { move(shell_->fenster_links, shell_->fenster_oben); }

void TForm1::playlisteBClick() { menue_zeigen(PlaylisteMenu, pos() + kMenueVersatz); }

void menue_aufklappen(QMenu* menue, QPoint punkt) { menue->popup(punkt); }
