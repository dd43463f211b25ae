// The folder tree with its per-level memory, the file list's keys, the focus frames and the
// sort labels.
#include "state/TForm1.h"

#include "error.h"
#include "file_name.h"
#include "playlist/playlist_state.h"
#include "radio/byte_text.h"

#include <QLabel>
#include <QListWidget>

namespace {
const QColor kKeyInUse(128, 128, 128);
const QColor kOtherKey(160, 160, 164);

void setLabelColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
}  // namespace

QString TForm1::baum_pfad() const { return ShellTreeView1->path(); }

// Throws when the tree finds no such folder. The path in the message is decoded for display, since
// its bytes need not be valid text.
void TForm1::baum_pfad_setzen(const QString& pfad)
{
    if (!ShellTreeView1->setPath(pfad))
        throw PlayerError(QStringLiteral("\"%1\" ist ein ungültiger Pfad").arg(displayText(fileNameBytes(pfad))));
}

// The top node stands for "nothing remembered" at each level; ShellTreeView1Change compares with
// wurzel_knoten for that reason.
void TForm1::baum_knoten_merken()
{
    playlist_->wurzel_knoten = ShellTreeView1->topNode();
    playlist_->ebenen_knoten.fill(playlist_->wurzel_knoten);
}

void TForm1::baum_ebene_merken() { playlist_->letzte_ebene = FolderTree::level(ShellTreeView1->firstVisibleNode()); }

// Remembers the node last selected at each level. On a change of level, the node remembered for
// the new level counts only if it lies directly under the one remembered for the level just left;
// otherwise it is forgotten. Example: after /a, /a/b and /a again, a click on /a/c finds /a/b
// still remembered under /a and selects /a/b.
void TForm1::ShellTreeView1Change()
{
    playlist_->aktueller_ordner = baum_pfad();
    const QModelIndex knoten = ShellTreeView1->selectedNode();
    const int n = FolderTree::level(knoten);
    // Levels deeper than the array are neither looked up nor stored.
    const bool gemerkt = n < int(playlist_->ebenen_knoten.size());
    if (gemerkt && n != playlist_->letzte_ebene) {
        auto& eintrag = playlist_->ebenen_knoten[std::size_t(n)];
        const int ebene = playlist_->letzte_ebene;
        const bool kind_des_verlassenen = ebene >= 0 && ebene < int(playlist_->ebenen_knoten.size()) &&
                                          eintrag.parent() == playlist_->ebenen_knoten[std::size_t(ebene)];
        if (!kind_des_verlassenen)
            eintrag = playlist_->wurzel_knoten;
        if (!playlist_->baum_pfeiltaste && eintrag != playlist_->wurzel_knoten)
            ShellTreeView1->selectNode(eintrag);
    }
    playlist_->letzte_ebene = n;
    // Asked again, because selectNode above may have moved the selection.
    if (gemerkt)
        playlist_->ebenen_knoten[std::size_t(n)] = ShellTreeView1->selectedNode();
    FileList1->setDirectory(baum_pfad());
}

// A click on the folder already selected lists its files afresh.
void TForm1::ShellTreeView1Click() { FileList1->setDirectory(baum_pfad()); }

void TForm1::ShellTreeView1KeyDown(int key, Qt::KeyboardModifiers)
{
    playlist_->baum_pfeiltaste = false;
    if (FileList1->count() == 0)
        return;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        FileList1->setFocus();
        FileList1->setItemIndex(0);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Makes ShellTreeView1Change stay on the row the arrow reached instead of jumping to a
        // remembered node.
        playlist_->baum_pfeiltaste = true;
        break;
    case Qt::Key_Right:
        // With no sub-folder to open, Right goes to the files and keeps a selection made there,
        // while Return selects the first file.
        if (!ShellTreeView1->hasChildFolders(ShellTreeView1->selectedNode())) {
            FileList1->setFocus();
            if (FileList1->itemIndex() == -1)
                FileList1->setItemIndex(0);
        }
        break;
    default:
        break;
    }
}

bool TForm1::FileList1KeyDown(int key, Qt::KeyboardModifiers)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // One selected file, or none, is handled like a click; several are taken over in ascending
        // row order.
        if (FileList1->selectedCount() < 2) {
            FileList1Click();
        } else {
            for (int row : FileList1->selectedRows())
                aus_file_list_uebernehmen(row);
        }
        return false;
    case Qt::Key_Left:
        ShellTreeView1->setFocus();
        return false;
    case Qt::Key_Right:
        songLB->setFocus();
        return true;
    default:
        return false;
    }
}

// The list's frame is gone at once: it is painted from frameRow, so one repaint removes it.
void TForm1::FileList1Enter()
{
    FileList1->setFrameRow(-1);
    FileList1->viewport()->repaint();
    ShellTreeView1->setFrameNode(ShellTreeView1->selectedNode());
}

// With nothing selected itemIndex is -1, which means no frame.
void TForm1::FileList1Exit() { FileList1->setFrameRow(FileList1->itemIndex()); }

void TForm1::sortNameLClick()
{
    FileList1->sortBy(FileList::SortKey::Name);
    setLabelColour(sortNameL, kKeyInUse);
    setLabelColour(sortDateL, kOtherKey);
}

void TForm1::sortDateLClick()
{
    FileList1->sortBy(FileList::SortKey::Date);
    setLabelColour(sortDateL, kKeyInUse);
    setLabelColour(sortNameL, kOtherKey);
}

// Starting from the key Name, the detour over Date changes the key twice and so keeps the
// direction; sortBy(Name) alone would reverse the list.
void TForm1::dateiliste_sortieren()
{
    FileList1->sortBy(FileList::SortKey::Date);
    FileList1->sortBy(FileList::SortKey::Name);
}

QString TForm1::aktueller_ordner() const { return playlist_->aktueller_ordner; }

void TForm1::aktueller_ordner_setzen(const QString& ordner) { playlist_->aktueller_ordner = ordner; }
