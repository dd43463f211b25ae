// The window without a title bar: the "X" button, dragging by the title line, and the
// "Playliste" button's menu.
#include "state/TForm1.h"

#include "shell/shell_dialogs.h"

#include <QMenu>

namespace {
constexpr int kSongLLinks = 152;  // left of SongL in the window
constexpr QPoint kMenueVersatz{136, 212};  // playlisteB's left - 40, its top + 20
}  // namespace

void TForm1::exitBClick() { close(); }

void TForm1::SongLMouseDown(QPoint p)
{
    maus_x = p.x();
    maus_y = p.y();
}

void TForm1::SongLMouseMove(Qt::MouseButtons buttons, QPoint cursor)
{
    if (buttons.testFlag(Qt::LeftButton))
        move(cursor.x() - maus_x - kSongLLinks, cursor.y() - maus_y);
}

void TForm1::playlisteBClick() { menue_zeigen(PlaylisteMenu, pos() + kMenueVersatz); }

void menue_aufklappen(QMenu* menue, QPoint punkt) { menue->popup(punkt); }
