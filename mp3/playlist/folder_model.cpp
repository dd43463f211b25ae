/*
 * Holds the folder tree as nodes that are created when a folder is first read. The view's requests
 * go to a background reader, whose answers come back as queued calls, so nodes change only in the
 * model's own thread. Looking up a path or asking hasSubFolders() reads the disk at once in the
 * calling thread instead. Both ways end in the same merging step, which skips names already held,
 * so they may overlap. Nodes are added but not removed while the model lives, which lets model
 * indexes and waiting jobs keep plain pointers to them.
 */
#include "folder_model.h"

#include "file_name.h"
#include "radio/byte_text.h"
#include "serial_worker.h"

#include <QMetaObject>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

struct FolderModel::Node {
    QByteArray name;
    QString shown;
    // Not owning: the parent holds this node in its children.
    Node* parent = nullptr;
    // Position within the parent's children, so an index can be made without a search. It has to
    // be renewed after each insertion.
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
    bool listed = false;
    bool listing = false;  // a reading beside the window is on its way
    // Mutable, as is the next field, because the const hasChildren() and hasSubFolders() start or
    // store a lookup.
    mutable bool probing = false;
    mutable signed char subFolders = -1;  // -1 not yet known

    QByteArray path() const
    {
        if (!parent)
            return name;
        // The root's name is already "/", so its child "home" becomes "/home" and not "//home";
        // one level down a slash is put between.
        const QByteArray above = parent->path();
        return above.endsWith('/') ? above + name : above + '/' + name;
    }
};

namespace {
// Matches "." and ".." alone; hidden folders such as ".config" stay in the tree.
bool isDot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// True when the entry is a folder or a link to one.
bool entryIsFolder(int dirFd, const dirent* e)
{
    if (e->d_type == DT_DIR)
        return true;
    // A link has to be followed to learn what it points to, and some file systems leave the type
    // unknown. Other types are ruled out without a further disk access.
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// Calls found(name) for each sub-folder of the folder until it returns false.
template <typename Found>
void forEachSubFolder(const QByteArray& folder, Found found)
{
    // A folder that cannot be opened looks like one without sub-folders.
    DIR* dir = opendir(folder.constData());
    if (!dir)
        return;
    const int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        if (!isDot(e->d_name) && entryIsFolder(fd, e) && !found(QByteArray(e->d_name)))
            break;
    }
    closedir(dir);
}

bool anySubFolder(const QByteArray& folder)
{
    bool any = false;
    // The assignment yields true and its negation false, so the reading stops at the first
    // sub-folder.
    forEachSubFolder(folder, [&](const QByteArray&) { return !(any = true); });
    return any;
}
}  // namespace

// A sub-folder as read; subFolders -1 when it was not looked into.
struct FolderModel::Found {
    QByteArray name;
    QString shown;
    signed char subFolders = -1;
};

FolderModel::FolderModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>()), reader_(std::make_unique<SerialWorker>())
{
    root_->name = "/";
    root_->shown = QStringLiteral("/");
}

// The reader ends first: what it reports meanwhile is posted to the model, which is still
// whole, and dropped with it.
FolderModel::~FolderModel() { reader_.reset(); }

FolderModel::Node* FolderModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex FolderModel::indexOf(Node* node) const
{
    // The node pointer travels inside the index, and nodeOf() takes it out again.
    return node ? createIndex(node->row, 0, node) : QModelIndex();
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    // The invisible top has exactly one row, the root folder "/".
    if (!parent.isValid())
        return row == 0 ? indexOf(root_.get()) : QModelIndex();
    Node* p = nodeOf(parent);
    return row < int(p->children.size()) ? indexOf(p->children[std::size_t(row)].get()) : QModelIndex();
}

QModelIndex FolderModel::parent(const QModelIndex& child) const
{
    Node* node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int FolderModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    return parent.column() == 0 ? int(nodeOf(parent)->children.size()) : 0;
}

int FolderModel::columnCount(const QModelIndex&) const { return 1; }

bool FolderModel::hasChildren(const QModelIndex& parent) const
{
    Node* node = nodeOf(parent);
    if (!node)
        return true;
    if (node->listed)
        return !node->children.empty();
    // The question is answered later by learned(). Until then the value is -1, which counts as
    // "has children" below, so the arrow shows at first.
    if (node->subFolders < 0)
        probe(node);
    return node->subFolders != 0;
}

bool FolderModel::canFetchMore(const QModelIndex& parent) const
{
    Node* node = nodeOf(parent);
    // A reading under way counts as nothing more to fetch, so the view does not ask for it twice.
    return node && !node->listed && !node->listing;
}

void FolderModel::fetchMore(const QModelIndex& parent)
{
    Node* node = nodeOf(parent);
    if (!node || node->listed || node->listing)
        return;
    node->listing = true;
    // The path is built here, before the job starts, because the reader must not touch nodes the
    // window's thread may be changing. The node pointer is only passed through.
    reader_->post([this, node, folder = node->path()] {
        auto found = read(folder, true);
        // Queued to the model, so the nodes are changed in its thread; an answer still waiting
        // when the model goes is dropped.
        QMetaObject::invokeMethod(this, [this, node, found = std::move(found)]() mutable {
            node->listing = false;
            // Set before the rows go in, so a view that asks again during the insertion starts no
            // second reading.
            node->listed = true;
            add(node, std::move(found));
            if (node->children.empty())
                learned(node, false);
        }, Qt::QueuedConnection);
    });
}

void FolderModel::probe(Node* node) const
{
    // The view may ask many times before the answer comes; one job per node is enough.
    if (node->probing)
        return;
    node->probing = true;
    auto* self = const_cast<FolderModel*>(this);
    reader_->post([self, node, folder = node->path()] {
        const bool any = anySubFolder(folder);
        QMetaObject::invokeMethod(self, [self, node, any] { self->learned(node, any); }, Qt::QueuedConnection);
    });
}

void FolderModel::learned(Node* node, bool subFolders)
{
    node->probing = false;
    const signed char known = subFolders ? 1 : 0;
    // An answer that brings nothing new must not make the view lay out its rows again.
    if (node->subFolders == known)
        return;
    node->subFolders = known;
    if (subFolders)
        return;
    // The view keeps each row's arrow until its rows are laid out again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

QVariant FolderModel::data(const QModelIndex& index, int role) const
{
    Node* node = nodeOf(index);
    if (!node)
        return {};
    if (role == Qt::DisplayRole)
        return node->shown;
    if (role == NameBytesRole)
        return node->name;
    return {};
}

QString FolderModel::filePath(const QModelIndex& index) const
{
    Node* node = nodeOf(index);
    return node ? fileNameText(node->path()) : QString();
}

bool FolderModel::hasSubFolders(const QModelIndex& index) const
{
    Node* node = nodeOf(index);
    if (!node)
        return false;
    if (node->listed)
        return !node->children.empty();
    // Unlike hasChildren(), this waits for the disk, because the caller needs a definite answer.
    // The result is kept for later questions.
    if (node->subFolders < 0)
        node->subFolders = anySubFolder(node->path()) ? 1 : 0;
    return node->subFolders == 1;
}

QModelIndex FolderModel::index(const QString& path)
{
    const QByteArray bytes = fileNameBytes(path);
    // Relative paths and paths that are no folder end here, before any node is read.
    if (!bytes.startsWith('/') || !isFolder(path))
        return {};
    Node* node = root_.get();
    // "/a/b" splits into "", "a" and "b". Empty parts are skipped, so "/" alone gives the root.
    for (const QByteArray& name : bytes.split('/')) {
        if (name.isEmpty())
            continue;
        auto find = [&] {
            auto it = std::find_if(node->children.begin(), node->children.end(),
                                   [&](const auto& c) { return c->name == name; });
            return it == node->children.end() ? nullptr : it->get();
        };
        // Reads at once even if a background reading of this folder is on its way; add() later
        // drops what that one brings twice.
        if (!node->listed)
            list(node);
        Node* child = find();
        if (!child) {
            list(node);  // made since it was read
            child = find();
        }
        // Still missing after a second reading, so the path has no node.
        if (!child)
            return {};
        node = child;
    }
    return indexOf(node);
}

std::vector<FolderModel::Found> FolderModel::read(const QByteArray& folder, bool probeEach)
{
    std::vector<Found> found;
    forEachSubFolder(folder, [&](const QByteArray& name) {
        found.push_back({name, displayText(name), -1});
        return true;
    });
    if (probeEach) {
        const QByteArray above = folder.endsWith('/') ? folder : folder + '/';
        // Opens every sub-folder once, which can be slow. fetchMore() asks for this on the reader;
        // list() does not and leaves the answers at -1.
        for (Found& f : found)
            f.subFolders = anySubFolder(above + f.name) ? 1 : 0;
    }
    return found;
}

void FolderModel::list(Node* node)
{
    node->listed = true;
    add(node, read(node->path(), false));
}

void FolderModel::add(Node* node, std::vector<Found> found)
{
    auto& kids = node->children;
    std::vector<std::unique_ptr<Node>> fresh;
    for (Found& f : found) {
        // Compared by bytes, so two folders whose names look alike on the screen remain separate
        // nodes.
        if (std::any_of(kids.begin(), kids.end(), [&](const auto& c) { return c->name == f.name; }))
            continue;
        auto child = std::make_unique<Node>();
        child->name = std::move(f.name);
        child->shown = std::move(f.shown);
        child->subFolders = f.subFolders;
        child->parent = node;
        fresh.push_back(std::move(child));
    }
    auto before = [](const std::unique_ptr<Node>& a, const std::unique_ptr<Node>& b) {
        const int c = a->shown.compare(b->shown, Qt::CaseInsensitive);
        // "Music" and "music" are equal without regard to case; the bytes then decide, and 'M'
        // (0x4D) comes before 'm' (0x6D). This gives differing names a fixed order, which the
        // later search for a place relies on.
        return c != 0 ? c < 0 : a->name < b->name;
    };
    auto renumber = [&kids](std::size_t from) {
        for (std::size_t i = from; i < kids.size(); ++i)
            kids[i]->row = int(i);
    };
    if (kids.empty()) {
        // Without this, the row range announced below would run from 0 to -1.
        if (fresh.empty())
            return;
        std::sort(fresh.begin(), fresh.end(), before);
        beginInsertRows(indexOf(node), 0, int(fresh.size()) - 1);
        kids = std::move(fresh);
        // The rows must be right before endInsertRows(), since the view then asks for indexes made
        // from them.
        renumber(0);
        endInsertRows();
        return;
    }
    for (auto& child : fresh) {
        // The children are kept sorted, so a binary search finds the place. With "a" and "c" held,
        // "b" goes in at row 1 and "c" is renumbered to 2. Newcomers are announced one by one
        // because their places need not be adjacent.
        const auto at = std::upper_bound(kids.begin(), kids.end(), child, before);
        const int row = int(at - kids.begin());
        beginInsertRows(indexOf(node), row, row);
        kids.insert(at, std::move(child));
        renumber(std::size_t(row));
        endInsertRows();
    }
}
