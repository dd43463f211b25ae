// Mouse and keys on the playlist: click to play, drag to move, release at the edge to remove,
// the yellow label that shows a name too long for the list; keys that do what the mouse does.
#include "state/TForm1.h"

#include "playlist/playlist_state.h"
#include "state/shown_text.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

namespace {
constexpr int kRowHeight = 13;
constexpr int kLabelFontHeight = 11;
// The line edit's side margin inside its contents, and the cursor's pixel after the text.
constexpr int kLineEditMargin = 2;
constexpr int kCursorWidth = 1;

int topVisibleRow(const QListWidget* list) { return list->verticalScrollBar()->value(); }

// The width a line edit needs to show the whole text in its font, frame and margins included.
int widthForText(const QLineEdit* edit, const QString& text)
{
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
    frame.rect = QRect(0, 0, 1000, edit->height());
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
    const QMargins text_margins = edit->textMargins();
    return QFontMetrics(edit->font()).horizontalAdvance(text) + frame.rect.width() - contents.width()
           + 2 * kLineEditMargin + text_margins.left() + text_margins.right() + kCursorWidth;
}
}  // namespace

void TForm1::songLBMouseDown(int, int y)
{
    playlist_->zieh_index = songLB->currentRow();
    playlist_->zieh_y = y;
}

void TForm1::songLBMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    playlist_->zeilen_index = topVisibleRow(songLB) + y / kRowHeight;
    if (buttons & Qt::LeftButton)
        return;
    if (playlist_->zeilen_index < 0 || playlist_->zeilen_index >= songLB->count()) {
        Hilfsanzeige->hide();
        return;
    }
    const QString text = songLB->item(playlist_->zeilen_index)->text();
    const int w = int(text.size()) * kLabelFontHeight / 2;
    const int width = songLB->width();
    const bool zeigen = y < songLB->height() - 9 && x >= 10 && x <= width - 10 && y >= 4 && w >= width;
    if (!zeigen) {
        Hilfsanzeige->hide();
        return;
    }
    // Wide enough for the whole text in the label's own font.
    const int breite = widthForText(Hilfsanzeige, text);
    Hilfsanzeige->setText(withoutBidiControls(text));
    Hilfsanzeige->show();
    Hilfsanzeige->raise();
    Hilfsanzeige->setGeometry(client->width() - breite, y + 39, breite, Hilfsanzeige->height());
    Hilfsanzeige->setCursorPosition(0);
}

void TForm1::songLBMouseUp(int x, int y)
{
    if (x < 2 || x > songLB->width() - 2) {
        song_aus_listen_entfernen();
    } else if (y == playlist_->zieh_y) {
        playsong();
    } else if (zeile_verschieben(playlist_->zieh_index, playlist_->zeilen_index)) {
        playlist_zeile_waehlen(playlist_->songindex);
    }
}

bool TForm1::songLBKeyDown(int key, Qt::KeyboardModifiers shift)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        playsong();
        return false;
    case Qt::Key_Left:
        FileList1->setFocus();
        return true;
    case Qt::Key_Right:
        nextsong();
        return true;
    default:
        return songLB_maustaste(key, shift);
    }
}

bool TForm1::songLB_maustaste(int key, Qt::KeyboardModifiers shift)
{
    const Qt::KeyboardModifiers mod = shift & ~Qt::KeypadModifier;
    const int zeile = songLB->currentRow();
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && mod == Qt::ControlModifier) {
        // The moved row stays selected, so that the next press moves it on.
        const int ziel = zeile + (key == Qt::Key_Up ? -1 : 1);
        if (zeile >= 0 && zeile_verschieben(zeile, ziel))
            playlist_zeile_waehlen(ziel);
        return true;
    }
    if (key == Qt::Key_Delete && mod == Qt::ControlModifier) {
        // While a song plays the window's Delete key has removed the row already.
        if (spielstatus() != Spielstatus::song)
            entfernen_taste(false);
        return true;
    }
    if ((key == Qt::Key_Menu && mod == Qt::NoModifier) || (key == Qt::Key_F10 && mod == Qt::ShiftModifier)) {
        const QRect reihe = songLB->visualItemRect(songLB->currentItem());
        const QPoint ecke = reihe.isValid() ? reihe.bottomLeft() : QPoint(0, 0);
        menue_zeigen(PlaylisteMenu, songLB->viewport()->mapToGlobal(ecke));
        return true;
    }
    return false;
}

void TForm1::entfernen_taste(bool datei_loeschen)
{
    playlist_->zeilen_index = songLB->currentRow();
    if (datei_loeschen && playlist_->loesch_index >= 0)
        loesche(playlist_->zeilen_index);
    else
        song_aus_listen_entfernen();
}
