// The list of a folder's MP3 files: a synchronous listing of the files matching "*.mp3"
// (without regard to case), shown with name and modification date, sorted by name or by
// date. Choosing the sort key already in use reverses the order; the reversal stays in
// force when the key changes later.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QTreeView>
#include <vector>

class FileListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Entry {
        QString name;        // the file's name, its bytes kept (file_name.h)
        QString shown;       // the name as shown
        QString upperName;   // sort key by name
        qint64 modified = 0; // milliseconds since the epoch
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<Entry>& entries() const { return entries_; }
    void setEntries(std::vector<Entry> entries);
    void removeEntry(int row);

private:
    std::vector<Entry> entries_;
};

// The files of one folder, read at once: regular files (or links to them) whose names end
// in ".mp3" in any case; hidden files are left out. An empty or unreadable folder gives none.
std::vector<FileListModel::Entry> listMp3Files(const QString& folder);

class FileList : public QTreeView {
    Q_OBJECT

public:
    enum class SortKey { Name, Date };

    explicit FileList(QWidget* parent = nullptr);

    // Refills the list with the folder's files in the current order.
    void setDirectory(const QString& folder);
    QString directory() const { return folder_; }

    int count() const;
    QString name(int row) const;
    bool isSelected(int row) const;
    int selectedCount() const;
    QList<int> selectedRows() const;  // ascending
    // The current entry: the first selected one, or -1.
    int itemIndex() const;
    // Selects only this entry (-1: none).
    void setItemIndex(int row);
    void removeEntry(int row);
    // First entry whose shown name begins with prefix, compared without regard to case; -1
    // if none.
    int findPrefix(const QString& prefix) const;
    QRect rowRect(int row) const;

    // Chooses a sort key; choosing the one in use reverses the order.
    void sortBy(SortKey key);
    SortKey sortKey() const { return key_; }
    bool reversed() const { return reversed_; }

    // A frame drawn around one row until it is cleared (-1: none).
    void setFrameRow(int row);
    int frameRow() const { return frameRow_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sortEntries(std::vector<FileListModel::Entry>& entries) const;
    void resort();

    FileListModel* model_;
    QString folder_;
    SortKey key_ = SortKey::Name;
    bool reversed_ = false;
    int frameRow_ = -1;
};
