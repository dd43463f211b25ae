// The folders of the computer from "/" down, for the folder tree. Names are read from the
// disk as bytes and kept so: a node's path gives back exactly the bytes of the folder it
// names (file_name.h), and its shown name is decoded for the screen only. A folder's
// children are read beside the window's thread when the view first needs them, with whether
// each holds folders of its own, and are not watched afterwards. Until that is known a folder
// is taken to hold some.
#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class SerialWorker;

class FolderModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The role that gives a node's name as the bytes on the disk ("/" for the root).
    static constexpr int NameBytesRole = Qt::UserRole + 1;

    explicit FolderModel(QObject* parent = nullptr);
    ~FolderModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The node's path ("/" for the root); empty for an invalid index.
    QString filePath(const QModelIndex& index) const;
    // The node of an absolute, clean folder path, reading the folders on the way; invalid
    // when the path names no folder.
    QModelIndex index(const QString& path);
    // True when the node's folder holds at least one folder: what is known, else read from
    // the disk now.
    bool hasSubFolders(const QModelIndex& index) const;

private:
    struct Node;
    struct Found;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(Node* node) const;
    // Reads the node's folder now and adds the sub-folders it does not hold yet.
    void list(Node* node);
    // The folder's sub-folders; with probeEach, each one read for folders of its own.
    static std::vector<Found> read(const QByteArray& folder, bool probeEach);
    // Adds the found sub-folders that the node does not hold yet, in order.
    void add(Node* node, std::vector<Found> found);
    // Asks the reader whether the node's folder holds folders.
    void probe(Node* node) const;
    // The node's answer came: a folder without sub-folders loses its arrow.
    void learned(Node* node, bool subFolders);

    std::unique_ptr<Node> root_;
    std::unique_ptr<SerialWorker> reader_;
};
