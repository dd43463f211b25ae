/*
 * Keeps the path of the one open key and hands full paths to the backend's virtual operations.
 * openKey sets that path, closeKey clears it, and the reads and writes in between work on it. With
 * no key open, reads give empty results while writes throw.
 */
#include "registry_accessor.h"

#include "error.h"

KeyPath RegistryAccessor::resolve(const QString& key) const
{
    // With A\B open, C\D resolves to A\B\C\D and \C to C. Empty parts are dropped, so doubled
    // backslashes change nothing.
    KeyPath path = key.startsWith(u'\\') || !current_ ? KeyPath() : *current_;
    for (const QString& name : key.split(u'\\', Qt::SkipEmptyParts))
        path.append(name);
    return path;
}

bool RegistryAccessor::openKey(const QString& key, bool canCreate)
{
    const KeyPath path = resolve(key);
    if (!keyExists(path) && !(canCreate && createKey(path)))
        return false;
    current_ = path;
    return true;
}

void RegistryAccessor::closeKey() { current_.reset(); }

QString RegistryAccessor::readString(const QString& name)
{
    if (!current_)
        return QString();
    const std::optional<StoredValue> value = readValue(*current_, name);
    if (!value)
        return QString();
    if (!value->isText)
        throwTypeError(name);
    return value->text;
}

void RegistryAccessor::writeString(const QString& name, const QString& value)
{
    if (!current_ || !storeText(*current_, name, value))
        throwWriteError(name);
}

void RegistryAccessor::writeBinaryData(const QString& name, const QByteArray& data)
{
    if (!current_ || !storeBinary(*current_, name, data))
        throwWriteError(name);
}

QStringList RegistryAccessor::getKeyNames() { return current_ ? subkeyNames(*current_) : QStringList(); }

bool RegistryAccessor::deleteKey(const QString& key)
{
    const KeyPath path = resolve(key);
    // An empty path is the root, which is never deleted.
    if (path.isEmpty() || !keyExists(path))
        return false;
    // The open key is closed if it lies at or below the deleted one: deleting A closes an open
    // A\B, while deleting A\B leaves A open. This happens before deleteTree, so the key stays
    // closed even if that fails.
    if (current_ && pathStartsWith(*current_, path))
        current_.reset();
    return deleteTree(path);
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool pathStartsWith(const KeyPath& path, const KeyPath& prefix)
{
    if (prefix.size() > path.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (!sameName(path[i], prefix[i]))
            return false;
    return true;
}

void throwWriteError(const QString& valueName)
{
    throw PlayerError(QStringLiteral("Fehler beim Setzen der Daten für '%1'").arg(valueName));
}

void throwTypeError(const QString& valueName)
{
    throw PlayerError(QStringLiteral("Ungültiger Datentyp für '%1'").arg(valueName));
}
