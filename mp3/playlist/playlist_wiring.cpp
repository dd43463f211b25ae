// Connects the playlist controls' events to their handlers and gives the controls of the
// playlist and the browsing area their look.
#include "state/TForm1.h"

#include "file_name.h"
#include "playlist_dialogs.h"
#include "state/event_filter.h"
#include "state/shown_text.h"
#include "state/wiring.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QUrl>

namespace {
// songLBMouseMove() divides the pointer's y by a constant of the same value to find the row, so
// both must change together: y 30 is 30 / 13 = 2 rows below the topmost one.
constexpr int kRowHeight = 13;

// Gives each row the same height whatever the font asks for, while the width still follows the
// content. The uniform item sizes set on the list rely on this.
class FixedRowHeight : public ShownTextDelegate {
public:
    using ShownTextDelegate::ShownTextDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// Picks the files of this computer out of dragged data and skips other links. An empty result,
// also for missing data, means that there is nothing to drop.
QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    if (!mime)
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files.append(fileNameOfUrl(url));
    return files;
}

void setColours(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    // The palette is copied, changed in one role and set again, so the widget's other colours
    // stay.
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setPixelFont(QWidget* widget, int pixels)
{
    QFont font = widget->font();
    font.setPixelSize(pixels);
    widget->setFont(font);
}
}  // namespace

// Needs the controls to exist already, and is meant to run once, as a second run would install
// another set of event filters.
void TForm1::wirePlaylist()
{
    // The list does not take ownership of a delegate; being its parent is what gets it deleted.
    songLB->setItemDelegate(new FixedRowHeight(songLB));
    songLB->setUniformItemSizes(true);
    songLB->setSpacing(0);
    songLB->setSelectionMode(QAbstractItemView::SingleSelection);
    // Makes the scroll bar's value the number of the topmost row, which songLBMouseMove() adds to
    // the row under the pointer.
    songLB->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Adding a song lays out and draws the list at once: a batched layout and a plainly drawn
    // scroll bar keep that short in long lists.
    songLB->setLayoutMode(QListView::Batched);
    if (QStyle* plain = QStyleFactory::create(QStringLiteral("Windows"))) {
        // setStyle() does not take ownership, so the list becomes the style's parent and deletes
        // it.
        plain->setParent(songLB);
        songLB->verticalScrollBar()->setStyle(plain);
    }
    // Without tracking, moves would arrive only while a button is down, and the label for long
    // names would not appear on hovering.
    songLB->setMouseTracking(true);
    // Rows are moved by the mouse handlers through zeile_verschieben(), so the view's own dragging
    // stays off.
    songLB->setDragDropMode(QAbstractItemView::NoDragDrop);
    setColours(Hilfsanzeige, QPalette::Base, Qt::yellow);
    setColours(loeschL, QPalette::WindowText, Qt::red);
    for (QLabel* label : {sortL, sortNameL, sortDateL})
        setPixelFont(label, 9);
    setColours(sortNameL, QPalette::WindowText, QColor(128, 128, 128));
    setColours(sortDateL, QPalette::WindowText, QColor(160, 160, 164));

    // playlist_waehlen() and playfileladen() reach the dialogs through these two functions, with
    // the form as parent.
    playlist_dialog = [this](bool speichern, const QString& ordner, const QString& datei) {
        return showPlaylistDialog(this, speichern, ordner, datei);
    };
    meldung_zeigen = [this](const QString& text) { showPlainMessage(this, text); };

    // An item view gets its mouse and drop events on the viewport. The filter is created before
    // its function is set, because the function itself needs the pointer to it.
    auto* mouse = new EventFilter(songLB->viewport());
    mouse->setFunction([this, mouse](QObject* viewport, QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            // The list selects the row under the pointer first.
            mouse->passOn(viewport, e);
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            underGuard(this, &TForm1::songLBMouseDown)(p.x(), p.y());
            // The list has already had the press through passOn(), which songLBMouseDown() needs
            // to read the new current row; returning true keeps the list from handling it twice.
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            // Also runs during a drag, where it keeps zeilen_index on the row under the pointer;
            // the release then takes that as the target.
            underGuard(this, &TForm1::songLBMouseMove)(m->buttons(), p.x(), p.y());
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            underGuard(this, &TForm1::songLBMouseUp)(p.x(), p.y());
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // A drag enter event is derived from a drag move event, so one cast serves both.
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (localFiles(d->mimeData()).isEmpty())
                return true;
            d->setDropAction(Qt::CopyAction);
            d->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const QStringList files = localFiles(d->mimeData());
            // Copying is set explicitly, so that a source offering a move is not told that its
            // files were moved.
            d->setDropAction(Qt::CopyAction);
            d->accept();
            underGuard(this, &TForm1::DropFileTarget1Drop)(files);
            return true;
        }
        default:
            return false;
        }
    });
    new EventFilter(songLB, [keyDown = underGuard(this, &TForm1::songLBKeyDown)](QObject*, QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // The handler's answer decides whether the list sees the key as well: Left and Right end
        // here, while Return plays the song and is passed on.
        return keyDown(k->key(), k->modifiers());
    });

    wireEach(&QPushButton::clicked, this,
             {{alleB, &TForm1::alleBClick}, {leerenB, &TForm1::leerenBClick},
              {jaB, &TForm1::jaBClick}, {neinB, &TForm1::neinBClick}});
    wireEach(&QAction::triggered, this, {{SLladen, &TForm1::SLladenClick}, {SLspeichern, &TForm1::SLspeichernClick}});

    // The selection model is tied to the tree's present model; giving the tree another model later
    // would leave this connection on the old one. It also reports changes made by keys or by
    // setPath(), whereas clicked reports the mouse only.
    wire(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TForm1::ShellTreeView1Change);
    wire(ShellTreeView1, &QAbstractItemView::clicked, this, &TForm1::ShellTreeView1Click);
    new EventFilter(ShellTreeView1, [keyDown = underGuard(this, &TForm1::ShellTreeView1KeyDown)](QObject*, QEvent* e) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            keyDown(k->key(), k->modifiers());
        }
        // The tree handles each key as well, after the handler has run.
        return false;
    });

    wire(FileList1, &QAbstractItemView::clicked, this, &TForm1::FileList1Click);
    new EventFilter(FileList1, [this](QObject*, QEvent* e) {
        bool consumed = false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            consumed = underGuard(this, &TForm1::FileList1KeyDown)(k->key(), k->modifiers());
            break;
        }
        case QEvent::FocusIn:
            // After the event that moved the focus: a click's release that is already queued
            // must not be handled before its press, or the click is lost.
            QMetaObject::invokeMethod(this, [this] {
                // By the time the queued call runs, the focus may have moved on; then entering is
                // skipped.
                if (FileList1->hasFocus())
                    underGuard(this, &TForm1::FileList1Enter)();
            }, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut:
            underGuard(this, &TForm1::FileList1Exit)();
            break;
        default:
            break;
        }
        return consumed;
    });

    for (QLabel* label : {sortNameL, sortDateL}) {
        // The handler is chosen once for each label and kept in the filter. A label has no clicked
        // signal, so the release of a mouse button counts as the click.
        const auto click = underGuard(this, label == sortNameL ? &TForm1::sortNameLClick : &TForm1::sortDateLClick);
        new EventFilter(label, [click](QObject*, QEvent* e) {
            if (e->type() == QEvent::MouseButtonRelease)
                click();
            return false;
        });
    }
}
