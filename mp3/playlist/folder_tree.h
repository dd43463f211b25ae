// The folder tree: every folder of the computer from "/" down, hidden ones included, without
// icons and without automatic refresh. The selected folder is the current item.
#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QTreeView>

class QFileSystemModel;

class FolderTree : public QTreeView {
    Q_OBJECT

public:
    explicit FolderTree(QWidget* parent = nullptr);

    QFileSystemModel* folders() const { return model_; }

    // The selected folder's path ("/" for the root, no trailing "/" otherwise); empty when
    // nothing is selected.
    QString path() const;
    // Expands the tree down to an existing folder and selects it. False when the path names
    // no folder.
    bool setPath(const QString& path);
    QModelIndex selectedNode() const { return currentIndex(); }
    void selectNode(const QModelIndex& node);
    QModelIndex topNode() const;
    QModelIndex firstVisibleNode() const;
    // Depth below the top node (the top node "/" is level 0).
    static int level(const QModelIndex& node);
    // True when the node's folder holds at least one folder, read from the disk now.
    bool hasChildFolders(const QModelIndex& node) const;

    // A frame drawn around a node's text while the tree has no focus (invalid: none).
    void setFrameNode(const QModelIndex& node);
    QModelIndex frameNode() const { return frameNode_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The view's mouse handling selects the item under the pointer after the current item
    // changed; a change handler may have moved the current item meanwhile.
    void selectCurrent();

    QFileSystemModel* model_;
    QPersistentModelIndex frameNode_;
};
