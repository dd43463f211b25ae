// Connects the playlist controls' events to their handlers and gives the controls of the
// playlist and the browsing area their look.
#include "state/TForm1.h"

#include "error.h"
#include "file_name.h"
#include "playlist_dialogs.h"
#include "state/shown_text.h"

#include <QAction>
#include <QCoreApplication>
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
constexpr int kRowHeight = 13;

// Hands the events of one object to a function, which returns true to consume one.
class EventHook : public QObject {
public:
    using Handler = std::function<bool(QEvent*)>;
    explicit EventHook(QObject* target, Handler handler = {})
        : QObject(target), target_(target), handler_(std::move(handler))
    {
        target->installEventFilter(this);
    }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    // Lets the target handle the event now, before the hook's own handling.
    void passOn(QEvent* event)
    {
        target_->removeEventFilter(this);
        QCoreApplication::sendEvent(target_, event);
        target_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return handler_ && handler_(event); }

private:
    QObject* target_;
    Handler handler_;
};

class FixedRowHeight : public ShownTextDelegate {
public:
    using ShownTextDelegate::ShownTextDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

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

void TForm1::wirePlaylist()
{
    songLB->setItemDelegate(new FixedRowHeight(songLB));
    songLB->setUniformItemSizes(true);
    songLB->setSpacing(0);
    songLB->setSelectionMode(QAbstractItemView::SingleSelection);
    songLB->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Adding a song lays out and draws the list at once: a batched layout and a plainly drawn
    // scroll bar keep that short in long lists.
    songLB->setLayoutMode(QListView::Batched);
    if (QStyle* plain = QStyleFactory::create(QStringLiteral("Windows"))) {
        plain->setParent(songLB);
        songLB->verticalScrollBar()->setStyle(plain);
    }
    songLB->setMouseTracking(true);
    songLB->setDragDropMode(QAbstractItemView::NoDragDrop);
    setColours(Hilfsanzeige, QPalette::Base, Qt::yellow);
    setColours(loeschL, QPalette::WindowText, Qt::red);
    for (QLabel* label : {sortL, sortNameL, sortDateL})
        setPixelFont(label, 9);
    setColours(sortNameL, QPalette::WindowText, QColor(128, 128, 128));
    setColours(sortDateL, QPalette::WindowText, QColor(160, 160, 164));

    playlist_dialog = [this](bool speichern, const QString& ordner, const QString& datei) {
        return showPlaylistDialog(this, speichern, ordner, datei);
    };
    meldung_zeigen = [this](const QString& text) { showPlainMessage(this, text); };

    auto* mouseHook = new EventHook(songLB->viewport());
    mouseHook->setHandler([this, mouseHook](QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            // The list selects the row under the pointer first.
            mouseHook->passOn(e);
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            guarded([&] { songLBMouseDown(p.x(), p.y()); });
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            guarded([&] { songLBMouseMove(m->buttons(), p.x(), p.y()); });
            return false;
        }
        case QEvent::MouseButtonRelease: {
            const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
            guarded([&] { songLBMouseUp(p.x(), p.y()); });
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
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
            d->setDropAction(Qt::CopyAction);
            d->accept();
            guarded([&] { DropFileTarget1Drop(files); });
            return true;
        }
        default:
            return false;
        }
    });
    new EventHook(songLB, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        bool consumed = false;
        guarded([&] { consumed = songLBKeyDown(k->key(), k->modifiers()); });
        return consumed;
    });

    connect(alleB, &QPushButton::clicked, this, [this] { guarded([this] { alleBClick(); }); });
    connect(leerenB, &QPushButton::clicked, this, [this] { guarded([this] { leerenBClick(); }); });
    connect(SLladen, &QAction::triggered, this, [this] { guarded([this] { SLladenClick(); }); });
    connect(SLspeichern, &QAction::triggered, this, [this] { guarded([this] { SLspeichernClick(); }); });
    connect(jaB, &QPushButton::clicked, this, [this] { guarded([this] { jaBClick(); }); });
    connect(neinB, &QPushButton::clicked, this, [this] { guarded([this] { neinBClick(); }); });

    connect(ShellTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { guarded([this] { ShellTreeView1Change(); }); });
    connect(ShellTreeView1, &QAbstractItemView::clicked, this, [this] { guarded([this] { ShellTreeView1Click(); }); });
    new EventHook(ShellTreeView1, [this](QEvent* e) {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            guarded([&] { ShellTreeView1KeyDown(k->key(), k->modifiers()); });
        }
        return false;
    });

    connect(FileList1, &QAbstractItemView::clicked, this, [this] { guarded([this] { FileList1Click(); }); });
    new EventHook(FileList1, [this](QEvent* e) {
        bool consumed = false;
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            guarded([&] { consumed = FileList1KeyDown(k->key(), k->modifiers()); });
            break;
        }
        case QEvent::FocusIn:
            // After the event that moved the focus: a click's release that is already queued
            // must not be handled before its press, or the click is lost.
            QMetaObject::invokeMethod(this, [this] {
                if (FileList1->hasFocus())
                    guarded([this] { FileList1Enter(); });
            }, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut:
            guarded([this] { FileList1Exit(); });
            break;
        default:
            break;
        }
        return consumed;
    });

    for (QLabel* label : {sortNameL, sortDateL}) {
        new EventHook(label, [this, label](QEvent* e) {
            if (e->type() == QEvent::MouseButtonRelease)
                guarded([&] { label == sortNameL ? sortNameLClick() : sortDateLClick(); });
            return false;
        });
    }
}
