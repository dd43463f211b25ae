/*
 * Reads and edits which application opens a MIME type. A lookup loads the lists in the order
 * mimeappsLists gives and takes a default before any association, accepting only ids whose desktop
 * entry is found. Changes and records touch just the user's own list: userChoiceRecord has to be
 * called before setDefaultApplication, so that restoreUserChoice can later undo the change from
 * that record.
 */
#include "mime_defaults.h"

#include "key_file.h"

#include <QFile>

namespace {

const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");
const QString kRemoved = QStringLiteral("Removed Associations");

QStringList ids(const KeyFile& file, const QString& group, const QString& mimeType)
{
    return file.value(group, mimeType).value_or(QString()).split(u';', Qt::SkipEmptyParts);
}

QString userListPath(const XdgDirs& dirs) { return dirs.configHome + QStringLiteral("/mimeapps.list"); }

// A user choice record: the file's state, its last line end, the line's state, the line.
constexpr char kGroup = 'K';
constexpr char kNoGroup = 'G';
constexpr char kNoFile = 'F';
constexpr char kNewline = 'n';
constexpr char kNoNewline = '-';
constexpr char kLine = 'L';
constexpr char kNoLine = 'N';
// Bytes 0 to 2 hold the three states; the line, if there is one, starts at byte 3.
constexpr qsizetype kRecordHead = 3;

QList<KeyFile> readLists(const QStringList& paths)
{
    // A list that does not load is skipped, and the others keep their order of precedence.
    QList<KeyFile> files;
    for (const QString& path : paths)
        if (const auto file = KeyFile::load(path))
            files.append(*file);
    return files;
}

QString firstDefault(const XdgDirs& dirs, const QList<KeyFile>& lists, const QString& mimeType)
{
    for (const KeyFile& list : lists)
        for (const QString& id : ids(list, kDefaults, mimeType))
            if (!dirs.findDesktopEntry(id.trimmed()).isEmpty())
                return id.trimmed();
    return QString();
}

QString firstAssociated(const XdgDirs& dirs, const QList<KeyFile>& lists, const QString& mimeType)
{
    // Removals are collected from every list before a candidate is tested, so a removal in one
    // list also rules out an id added by another list or found in a cache.
    QStringList removed;
    QStringList candidates;
    for (const KeyFile& list : lists) {
        removed += ids(list, kRemoved, mimeType);
        candidates += ids(list, kAdded, mimeType);
    }
    for (const QString& folder : dirs.applicationFolders())
        if (const auto cache = KeyFile::load(folder + QStringLiteral("/mimeinfo.cache")))
            candidates += ids(*cache, QStringLiteral("MIME Cache"), mimeType);
    for (const QString& id : candidates)
        if (!removed.contains(id) && !dirs.findDesktopEntry(id.trimmed()).isEmpty())
            return id.trimmed();
    return QString();
}

}  // namespace

QString defaultApplication(const XdgDirs& dirs, const QString& mimeType)
{
    const QList<KeyFile> lists = readLists(dirs.mimeappsLists());
    const QString chosen = firstDefault(dirs, lists, mimeType);
    return chosen.isEmpty() ? firstAssociated(dirs, lists, mimeType) : chosen;
}

bool setDefaultApplication(const XdgDirs& dirs, const QString& mimeType, const QString& desktopId)
{
    const QString path = userListPath(dirs);
    std::optional<KeyFile> list = KeyFile::load(path);
    if (!list)
        return false;
    if (desktopId.isEmpty())
        list->removeKey(kDefaults, mimeType);
    else
        list->setValue(kDefaults, mimeType, desktopId);
    return list->save(path);
}

QByteArray userChoiceRecord(const XdgDirs& dirs, const QString& mimeType, const QByteArray& first)
{
    const QString path = userListPath(dirs);
    const std::optional<KeyFile> list = KeyFile::load(path);
    if (!list)
        return QByteArray();
    // The file's state comes from first, because the tool may have created the file by now: with
    // FnN as first, a type without a line also gets FnN, although the file exists.
    QByteArray record = first.size() >= kRecordHead ? first.left(2) : QByteArray();
    if (record.isEmpty()) {
        record += !QFile::exists(path) ? kNoFile : list->hasGroup(kDefaults) ? kGroup : kNoGroup;
        record += list->endsWithNewline() ? kNewline : kNoNewline;
    }
    if (const auto line = list->rawEntry(kDefaults, mimeType))
        return record + kLine + *line;
    return record + kNoLine;
}

bool restoreUserChoice(const XdgDirs& dirs, const QString& mimeType, const QByteArray& record)
{
    const QString path = userListPath(dirs);
    std::optional<KeyFile> list = KeyFile::load(path);
    if (!list || record.size() < kRecordHead)
        return false;
    if (record[2] == kLine)
        list->setRawEntry(kDefaults, mimeType, record.mid(kRecordHead));
    else
        list->removeKey(kDefaults, mimeType);
    // The line is dealt with before this, because the group can become empty only once the key is
    // gone. A record starting with K leaves even an empty group in place.
    if (record[0] != kGroup)
        list->removeEmptyGroup(kDefaults);
    list->setEndsWithNewline(record[1] == kNewline);
    // The file is deleted only if there was none before and nothing is left in it; one that is
    // already gone counts as success.
    if (record[0] == kNoFile && list->isEmpty())
        return QFile::remove(path) || !QFile::exists(path);
    return list->save(path);
}
