/*
 * Shows the folders in a one-column tree and keeps the current node selected after mouse and key
 * input. Going to a path opens the folders above it, selects the node, lays the view out and then
 * scrolls, since scrolling needs up-to-date geometry. A request to put a node at the top of a
 * hidden tree waits in pendingTop_, is applied at each layout with a usable height, and ends when
 * the tree is shown. A frame can mark one node until the tree gets the focus.
 */
#include "folder_tree.h"

#include "file_name.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

namespace {
constexpr QRgb kFrameBlue = 0xFF0000FF;
// What the hidden header would measure: the widest character and its margins.
constexpr int kMinimumColumnWidth = 16;
}  // namespace

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new FolderModel(this))
{
    setModel(model_);
    header()->hide();
    // Set, not measured from the font: the measure would load the font while the window is
    // still being built.
    header()->setMinimumSectionSize(kMinimumColumnWidth);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setIndentation(19);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setAcceptDrops(false);
}

QString FolderTree::path() const
{
    const QModelIndex node = currentIndex();
    return node.isValid() ? model_->filePath(node) : QString();
}

bool FolderTree::setPath(const QString& path)
{
    if (!isFolder(path))
        return false;
    const QString absolute = absolutePath(path);
    // The model needs an absolute, clean path and reads the folders on the way, so the node is
    // found even if that branch was never opened.
    const QModelIndex node = model_->index(QDir::cleanPath(absolute));
    if (!node.isValid())
        return false;
    for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
        expand(p);
    selectNode(node);
    layOut();
    scrollTo(node);
    showText(node);
    return true;
}

void FolderTree::selectNode(const QModelIndex& node)
{
    selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
}

QModelIndex FolderTree::topNode() const { return model_->index(0, 0, rootIndex()); }

QModelIndex FolderTree::firstVisibleNode() const
{
    const QModelIndex node = indexAt(QPoint(1, 1));
    return node.isValid() ? node.siblingAtColumn(0) : topNode();
}

// Counts the parents: "/" is 0, /home is 1, /home/music is 2. An invalid node also gives 0.
int FolderTree::level(const QModelIndex& node)
{
    int n = 0;
    for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
        ++n;
    return n;
}

void FolderTree::scrollToTop(const QModelIndex& node)
{
    if (isVisible()) {
        pendingTop_ = QPersistentModelIndex();
        scrollTo(node, QAbstractItemView::PositionAtTop);
        return;
    }
    // A hidden tree keeps the request until it is shown.
    pendingTop_ = node;
    // The request stays pending after this, because the size may still change before the tree is
    // shown.
    layOut();
}

void FolderTree::layOut()
{
    // A widget resized while hidden gets its resize event only when shown. Sending one now gives
    // the viewport its real size early.
    if (!testAttribute(Qt::WA_PendingResizeEvent))
        return updateGeometries();
    QResizeEvent resize(size(), size());
    QCoreApplication::sendEvent(this, &resize);
}

void FolderTree::updateGeometries()
{
    // The base class goes first, as it sets the scroll bar ranges that scrollTo depends on.
    QTreeView::updateGeometries();
    if (pendingTop_.isValid() && viewport()->height() > 0)
        scrollTo(pendingTop_, QAbstractItemView::PositionAtTop);
}

void FolderTree::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (!pendingTop_.isValid())
        return;
    scrollTo(pendingTop_, QAbstractItemView::PositionAtTop);
    // Forgotten once shown, or every later layout would undo the user's own scrolling.
    pendingTop_ = QPersistentModelIndex();
}

void FolderTree::showText(const QModelIndex& node)
{
    header()->resizeSections(QHeaderView::ResizeToContents);
    updateGeometries();  // the scroll bar's range for the new width
    const QRect text = visualRect(node);
    if (text.isEmpty())
        return;
    QScrollBar* bar = horizontalScrollBar();
    // Text starting left of the view or beyond its middle is moved to one indentation from the
    // edge. With a width of 400 and text at 300, the bar moves by 300 - 19 = 281 and the text
    // starts at 19, if the bar's range allows it.
    if (text.left() < 0 || text.left() > viewport()->width() / 2)
        bar->setValue(bar->value() + text.left() - indentation());
}

bool FolderTree::hasChildFolders(const QModelIndex& node) const { return model_->hasSubFolders(node); }

void FolderTree::setFrameNode(const QModelIndex& node)
{
    frameNode_ = node;
    viewport()->update();
}

// Ctrl and a click can deselect the current node in single selection; this selects it again.
void FolderTree::selectCurrent()
{
    const QModelIndex node = currentIndex();
    if (node.isValid() && !selectionModel()->isSelected(node))
        selectionModel()->select(node, QItemSelectionModel::ClearAndSelect);
}

void FolderTree::mousePressEvent(QMouseEvent* event)
{
    QTreeView::mousePressEvent(event);
    selectCurrent();
}

void FolderTree::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    selectCurrent();
}

void FolderTree::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    selectCurrent();
}

void FolderTree::keyPressEvent(QKeyEvent* event)
{
    QTreeView::keyPressEvent(event);
    selectCurrent();
}

void FolderTree::focusInEvent(QFocusEvent* event)
{
    frameNode_ = QPersistentModelIndex();
    QTreeView::focusInEvent(event);
}

void FolderTree::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!frameNode_.isValid())
        return;
    const QRect text = visualRect(frameNode_);
    // The rectangle is empty while the node lies inside a closed folder.
    if (text.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QColor::fromRgb(kFrameBlue));
    // A one-pixel outline reaches one pixel beyond the given size, so the rectangle is made
    // smaller to keep the frame inside the row.
    painter.drawRect(text.adjusted(0, 0, -1, -1));
}
