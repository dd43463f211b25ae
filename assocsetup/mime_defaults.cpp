#include "mime_defaults.h"

#include "key_file.h"

namespace {

const QString kDefaults = QStringLiteral("Default Applications");
const QString kAdded = QStringLiteral("Added Associations");
const QString kRemoved = QStringLiteral("Removed Associations");

QStringList ids(const KeyFile& file, const QString& group, const QString& mimeType)
{
    return file.value(group, mimeType).value_or(QString()).split(u';', Qt::SkipEmptyParts);
}

QList<KeyFile> readLists(const QStringList& paths)
{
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
    const QString path = dirs.configHome + QStringLiteral("/mimeapps.list");
    std::optional<KeyFile> list = KeyFile::load(path);
    if (!list)
        return false;
    if (desktopId.isEmpty())
        list->removeKey(kDefaults, mimeType);
    else
        list->setValue(kDefaults, mimeType, desktopId);
    return list->save(path);
}
