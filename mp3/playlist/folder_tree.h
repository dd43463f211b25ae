// The folder tree: every folder of the computer from "/" down, hidden ones included, without
// icons and without automatic refresh. The selected folder is the current item. A name wider
// than the tree is reached by a horizontal scroll bar.
#pragma once

#include <QPersistentModelIndex>
#include <QString>
#include <QTreeView>

#include "folder_model.h"

class FolderTree : public QTreeView {
    Q_OBJECT

public:
    explicit FolderTree(QWidget* parent = nullptr);

    FolderModel* folders() const { return model_; }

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
    // Scrolls so that the node is the first visible one; a tree not laid out yet does so when
    // it is.
    void scrollToTop(const QModelIndex& node);
    // Depth below the top node (the top node "/" is level 0).
    static int level(const QModelIndex& node);
    // True when the node's folder holds at least one folder: as the tree knows it, read from the
    // disk now when it does not know yet.
    bool hasChildFolders(const QModelIndex& node) const;

    // A frame drawn around a node's text while the tree has no focus (invalid: none).
    void setFrameNode(const QModelIndex& node);
    QModelIndex frameNode() const { return frameNode_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The view's mouse handling selects the item under the pointer after the current item
    // changed; a change handler may have moved the current item meanwhile.
    void selectCurrent();
    // Lays the rows out in the tree's size now, also while it is hidden.
    void layOut();
    // Scrolls sideways so that the node's text begins in view.
    void showText(const QModelIndex& node);

    FolderModel* model_;
    QPersistentModelIndex pendingTop_;
    QPersistentModelIndex frameNode_;
};
