#include "desktop_registry.h"

#include "desktop_files.h"
#include "mime_defaults.h"

#include <algorithm>

namespace {

struct Extension {
    QString name;
    QString mimeType;
};

const QList<Extension>& extensions()
{
    static const QList<Extension> list{{QStringLiteral(".mp3"), QStringLiteral("audio/mpeg")},
                                       {QStringLiteral(".m3u"), QStringLiteral("audio/x-mpegurl")},
                                       {QStringLiteral(".pls"), QStringLiteral("audio/x-scpls")},
                                       {QStringLiteral(".xpl"), kXplMimeType}};
    return list;
}

// The MIME type of an extension key, "" for any other key.
QString extensionMimeType(const KeyPath& path)
{
    if (path.size() == 1)
        for (const Extension& e : extensions())
            if (sameName(path[0], e.name))
                return e.mimeType;
    return QString();
}

// Value of an extension's key in the store: the user's mimeapps.list line of its MIME type
// before the tool first changed it.
const QString kUserChoice = QStringLiteral("user mimeapps.list line");

// The class that registering writes: always pinned in the user's file, so that no
// application the desktop would otherwise prefer takes its types.
const QString kToolClass = QStringLiteral("mp3file");

const KeyPath kCommandPath{QStringLiteral("Shell"), QStringLiteral("open"), QStringLiteral("command")};

// Whether path is a class key or lies on the way to its open command ("Shell", "open").
bool isClassChain(const KeyPath& path)
{
    return !path.isEmpty() && path.size() <= 4 && isClassName(path[0])
        && pathStartsWith(kCommandPath, path.mid(1));
}

bool isCommandKey(const KeyPath& path) { return path.size() == 4 && isClassChain(path); }

QString desktopId(const QString& className) { return className + QStringLiteral(".desktop"); }

}  // namespace

DesktopRegistry::DesktopRegistry(const XdgDirs& dirs) : dirs_(dirs), store_(storePath(dirs)) {}

QString DesktopRegistry::storePath(const XdgDirs& dirs)
{
    return dirs.dataHome + QStringLiteral("/assocsetup/classes.json");
}

bool DesktopRegistry::desktopHasKey(const KeyPath& path) const
{
    const QString mimeType = extensionMimeType(path);
    if (!mimeType.isEmpty())
        return !defaultApplication(dirs_, mimeType).isEmpty();
    return isClassChain(path) && !dirs_.findDesktopEntry(desktopId(path[0])).isEmpty();
}

bool DesktopRegistry::keyExists(const KeyPath& path) { return store_.isOpenable(path) || desktopHasKey(path); }

bool DesktopRegistry::createKey(const KeyPath& path) { return store_.create(path); }

std::optional<StoredValue> DesktopRegistry::readValue(const KeyPath& path, const QString& name)
{
    if (!name.isEmpty())
        return store_.value(path, name);
    const QString mimeType = extensionMimeType(path);
    if (!mimeType.isEmpty()) {
        const QString id = defaultApplication(dirs_, mimeType);
        if (id.isEmpty())
            return std::nullopt;
        return StoredValue{true, id.endsWith(QStringLiteral(".desktop")) ? id.chopped(8) : id};
    }
    if (isCommandKey(path)) {
        const std::optional<QString> command = readOpenCommand(dirs_, path[0]);
        return command ? std::optional<StoredValue>(StoredValue{true, *command}) : std::nullopt;
    }
    return store_.value(path, name);
}

QByteArray DesktopRegistry::firstUserChoice() const
{
    for (const Extension& e : extensions()) {
        const std::optional<StoredValue> kept = store_.value(KeyPath{e.name}, kUserChoice);
        if (kept && kept->isText && !kept->text.isEmpty())
            return QByteArray::fromBase64(kept->text.toLatin1());
    }
    return QByteArray();
}

// The user's own line for a MIME type is kept when the tool first changes it. Setting the
// class that this line gave, or no class, puts the line back as it was (or removes the
// tool's line again). Another class that is the default already leaves the file alone.
bool DesktopRegistry::setExtensionDefault(const KeyPath& path, const QString& mimeType, const QString& className)
{
    if (!className.isEmpty() && !isClassName(className))
        return false;
    if (mimeType == kXplMimeType && !declareXplMimeType(dirs_))
        return false;
    const QString id = className.isEmpty() ? QString() : desktopId(className);
    const std::optional<StoredValue> kept = store_.value(path, kUserChoice);
    if (kept && kept->isText && !kept->text.isEmpty()) {
        if (!restoreUserChoice(dirs_, mimeType, QByteArray::fromBase64(kept->text.toLatin1())))
            return false;
        // Back as it was (no class asks for the user's own state): kept no longer.
        if (id.isEmpty() || defaultApplication(dirs_, mimeType) == id)
            return store_.setText(path, kUserChoice, QString());
    } else if (className != kToolClass && !id.isEmpty() && defaultApplication(dirs_, mimeType) == id) {
        return true;  // in force already, from wherever: the user's file is not touched
    } else {
        const QByteArray record = userChoiceRecord(dirs_, mimeType, firstUserChoice());
        if (record.isEmpty() || !store_.create(path)
            || !store_.setText(path, kUserChoice, QString::fromLatin1(record.toBase64())))
            return false;
    }
    return setDefaultApplication(dirs_, mimeType, id);
}

// A key the desktop provides gets its twin in the store when it first holds a value there.
bool DesktopRegistry::storeText(const KeyPath& path, const QString& name, const QString& value)
{
    if (!name.isEmpty())
        return store_.create(path) && store_.setText(path, name, value);
    const QString mimeType = extensionMimeType(path);
    if (!mimeType.isEmpty())
        return setExtensionDefault(path, mimeType, value);
    if (isCommandKey(path))
        return writeOpenCommand(dirs_, path[0], value);
    return store_.create(path) && store_.setText(path, name, value);
}

bool DesktopRegistry::storeBinary(const KeyPath& path, const QString& name, const QByteArray& data)
{
    if (name.isEmpty() && (!extensionMimeType(path).isEmpty() || isCommandKey(path)))
        return false;  // the desktop keeps only text there
    return store_.create(path) && store_.setBinary(path, name, data);
}

QStringList DesktopRegistry::subkeyNames(const KeyPath& path)
{
    QStringList names = store_.subkeys(path);
    if (path.size() < 4 && isClassChain(path) && desktopHasKey(path)) {
        const QString next = kCommandPath[path.size() - 1];
        const bool listed = std::any_of(names.begin(), names.end(),
                                        [&](const QString& n) { return sameName(n, next); });
        if (!listed)
            names.append(next);
    }
    return names;
}

bool DesktopRegistry::deleteTree(const KeyPath& path)
{
    bool removed = !store_.isOpenable(path) || store_.removeTree(path);
    const QString mimeType = extensionMimeType(path);
    if (!mimeType.isEmpty())
        removed = setDefaultApplication(dirs_, mimeType, QString()) && removed;
    if (isClassChain(path))
        removed = removeUserEntry(dirs_, path[0]) && removed;
    return removed;
}
