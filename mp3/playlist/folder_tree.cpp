#include "folder_tree.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPainter>

namespace {
constexpr QRgb kFrameBlue = 0xFF0000FF;

// The tree shows folder names only: no icons, and one fixed type text, so that the model does
// not look up every entry's MIME type (an empty text would count as "not yet gathered").
class NamesOnly : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType) const override { return {}; }
    QIcon icon(const QFileInfo&) const override { return {}; }
    QString type(const QFileInfo&) const override { return QStringLiteral("Folder"); }
};
}  // namespace

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this))
{
    static NamesOnly namesOnly;
    model_->setIconProvider(&namesOnly);
    model_->setOption(QFileSystemModel::DontWatchForChanges);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setReadOnly(true);
    model_->setRootPath(QStringLiteral("/"));
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setIndentation(19);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setAcceptDrops(false);
}

QString FolderTree::path() const
{
    const QModelIndex node = currentIndex();
    return node.isValid() ? model_->filePath(node) : QString();
}

bool FolderTree::setPath(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return false;
    const QModelIndex node = model_->index(QDir::cleanPath(info.absoluteFilePath()));
    if (!node.isValid())
        return false;
    for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
        expand(p);
    selectNode(node);
    scrollTo(node);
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

int FolderTree::level(const QModelIndex& node)
{
    int n = 0;
    for (QModelIndex p = node.parent(); p.isValid(); p = p.parent())
        ++n;
    return n;
}

bool FolderTree::hasChildFolders(const QModelIndex& node) const
{
    if (!node.isValid())
        return false;
    const QDir dir(model_->filePath(node));
    return !dir.entryList(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

void FolderTree::setFrameNode(const QModelIndex& node)
{
    frameNode_ = node;
    viewport()->update();
}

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
    if (text.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(QColor::fromRgb(kFrameBlue));
    painter.drawRect(text.adjusted(0, 0, -1, -1));
}
