/*
 * Reads a folder's MP3 files from the disk into a vector of entries, sorts that vector and hands
 * it to a two-column table model shown in a tree view. A row is only a position in that vector, so
 * a refill or a new sort gives every row number a new meaning. Sorting therefore works on a vector
 * outside the model, which is then reset as a whole. Sort key and direction live in the view and
 * outlast a change of folder.
 */
#include "file_list.h"

#include "file_name.h"
#include "radio/byte_text.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
constexpr QRgb kFrameBlue = 0xFF0000FF;

bool endsWithMp3(const char* name)
{
    const std::size_t n = std::strlen(name);
    if (n < 4)
        return false;
    // For "a.MP3" n is 5 and s starts at index 1, the dot; the length test above keeps s inside
    // the name. Setting bit 0x20 turns 'M' (0x4D) into 'm' (0x6D), so both cases match.
    const char* s = name + n - 4;
    return s[0] == '.' && (s[1] | 0x20) == 'm' && (s[2] | 0x20) == 'p' && s[3] == '3';
}
}  // namespace

std::vector<FileListModel::Entry> listMp3Files(const QString& folder)
{
    std::vector<FileListModel::Entry> entries;
    if (folder.isEmpty())
        return entries;
    DIR* dir = opendir(fileNameBytes(folder).constData());
    if (!dir)
        return entries;
    // The descriptor belongs to dir and is closed with it by closedir.
    const int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' || !endsWithMp3(e->d_name))
            continue;
        struct stat st {};
        // Flag 0 follows links: a link to a file counts with its target's date, and a broken link
        // is skipped. The name is looked up relative to the open folder, so no path has to be
        // joined.
        if (fstatat(fd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        FileListModel::Entry entry;
        // The same bytes are turned into text twice: one form leads back to the file, the other is
        // for the screen and for sorting.
        const QByteArray name(e->d_name);
        entry.name = fileNameText(name);
        entry.shown = displayText(name);
        entry.upperName = entry.shown.toUpper();
        // 5 s and 250000000 ns give 5250 ms. The cast makes the multiplication 64 bits wide.
        entry.modified = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible top has rows, and no entry has children.
    return parent.isValid() ? 0 : int(entries_.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(entries_.size()))
        return {};
    const Entry& e = entries_[std::size_t(index.row())];
    if (index.column() == 0)
        return e.shown;
    return QDateTime::fromMSecsSinceEpoch(e.modified).toString(QStringLiteral("dd.MM.yyyy hh:mm"));
}

void FileListModel::setEntries(std::vector<Entry> entries)
{
    // The reset makes the view drop its selection, which is why resort() notes the selected names
    // beforehand.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void FileListModel::removeEntry(int row)
{
    if (row < 0 || row >= int(entries_.size()))
        return;
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

FileList::FileList(QWidget* parent) : QTreeView(parent), model_(new FileListModel(this))
{
    setModel(model_);
    header()->hide();
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
}

void FileList::setDirectory(const QString& folder)
{
    folder_ = folder;
    // The old row number would frame an unrelated file of the new folder.
    frameRow_ = -1;
    auto entries = listMp3Files(folder);
    sortEntries(entries);
    model_->setEntries(std::move(entries));
}

int FileList::count() const { return model_->rowCount(); }

QString FileList::name(int row) const
{
    const auto& e = model_->entries();
    return row >= 0 && row < int(e.size()) ? e[std::size_t(row)].name : QString();
}

bool FileList::isSelected(int row) const
{
    // True only when both columns of the row are selected; the row-wise selection behaviour sees
    // to that.
    return selectionModel()->isRowSelected(row, {});
}

QList<int> FileList::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model gives the rows in no promised order; itemIndex() relies on the lowest
    // coming first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int FileList::selectedCount() const { return int(selectionModel()->selectedRows().size()); }

int FileList::itemIndex() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void FileList::setItemIndex(int row)
{
    if (row < 0 || row >= count()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    // Moves the current index along with the selection, so the arrow keys go on from this row. The
    // Rows flag takes in the date column too.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void FileList::removeEntry(int row)
{
    if (frameRow_ == row)
        frameRow_ = -1;
    model_->removeEntry(row);
}

int FileList::findPrefix(const QString& prefix) const
{
    const auto& e = model_->entries();
    for (std::size_t i = 0; i < e.size(); ++i)
        if (e[i].shown.startsWith(prefix, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

QRect FileList::rowRect(int row) const
{
    const QModelIndex first = model_->index(row, 0);
    if (!first.isValid())
        return {};
    // visualRect covers the first column only; the result is widened to the whole viewport so that
    // it spans the date as well.
    const QRect r = visualRect(first);
    return QRect(0, r.top(), viewport()->width(), r.height());
}

void FileList::sortBy(SortKey key)
{
    // From names A to Z, choosing Date gives newest first, Date again oldest first, and Name then
    // Z to A, since a change of key leaves reversed_ alone.
    if (key == key_)
        reversed_ = !reversed_;
    key_ = key;
    resort();
}

void FileList::sortEntries(std::vector<FileListModel::Entry>& entries) const
{
    using E = FileListModel::Entry;
    if (key_ == SortKey::Name) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const E& a, const E& b) { return a.upperName < b.upperName; });
    } else {
        std::stable_sort(entries.begin(), entries.end(), [](const E& a, const E& b) {
            // Newest first; files with the same time fall back to their names, so their order does
            // not depend on how the disk was read.
            return a.modified != b.modified ? a.modified > b.modified : a.upperName < b.upperName;
        });
    }
    // The finished order is turned as a whole, so the names among equal dates run backwards too.
    if (reversed_)
        std::reverse(entries.begin(), entries.end());
}

void FileList::resort()
{
    // Row numbers do not survive the sort, so the selection is carried over by file name, which is
    // unique within a folder.
    QSet<QString> selected;
    for (int row : selectedRows())
        selected.insert(name(row));
    auto entries = model_->entries();
    sortEntries(entries);
    model_->setEntries(std::move(entries));
    frameRow_ = -1;
    QItemSelection selection;
    // Each range spans columns 0 to 1, because a half-selected row would not count as selected.
    for (int row = 0; row < count() && !selected.isEmpty(); ++row)
        if (selected.contains(name(row)))
            selection.select(model_->index(row, 0), model_->index(row, 1));
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

void FileList::setFrameRow(int row)
{
    // Any number is accepted here; paintEvent() draws nothing for a row outside the list.
    frameRow_ = row;
    viewport()->update();
}

void FileList::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (frameRow_ < 0 || frameRow_ >= count())
        return;
    QPainter painter(viewport());
    painter.setPen(QColor::fromRgb(kFrameBlue));
    // drawRect's one-pixel pen reaches one pixel past the width and height. In a viewport 200
    // wide, a row at y 40 with height 20 gets lines at x 0 and 199 and at y 39 and 60, so the
    // right edge stays visible.
    const QRect r = rowRect(frameRow_).adjusted(0, -1, -1, 0);
    painter.drawRect(r);
}
