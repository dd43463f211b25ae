/*
 * Stores a tree of registry keys in one JSON file. Nothing is cached: each public call that needs
 * the tree loads the file, and a changing call edits the loaded tree and saves it whole. findKey
 * serves the reading methods and changeKey the writing ones, and both refuse a path through a
 * read-only key. A change that fails is not saved.
 */
#include "key_store.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QJsonDocument>
#include <QSaveFile>
#include <functional>

namespace {

// A key is an object such as {"keys": {"Shell": {}}, "values": {"": {"type": "text", "data":
// "x"}}}; subkeys nest in "keys", and "readonly": true closes a key to findKey and changeKey.
const QString kKeys = QStringLiteral("keys");
const QString kValues = QStringLiteral("values");
const QString kReadOnly = QStringLiteral("readonly");
const QString kType = QStringLiteral("type");
const QString kData = QStringLiteral("data");

// The member of an object whose name equals name without regard to case; name itself when
// there is none.
QString memberName(const QJsonObject& object, const QString& name)
{
    // Returning the stored spelling makes ".MP3" reach an existing ".mp3" instead of adding a
    // second key.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (sameName(it.key(), name))
            return it.key();
    return name;
}

// The key at path, or nullopt when it is missing or any key on the way is read-only.
std::optional<QJsonObject> findKey(const QJsonObject& root, const KeyPath& path)
{
    QJsonObject key = root;
    for (const QString& name : path) {
        const QJsonObject children = key.value(kKeys).toObject();
        const QJsonValue child = children.value(memberName(children, name));
        if (!child.isObject() || child.toObject().value(kReadOnly).toBool())
            return std::nullopt;
        key = child.toObject();
    }
    return key;
}

// Applies change to the key at path, creating missing keys on the way when create is set.
// False when the key is missing (and not created) or read-only on the way.
bool changeKey(QJsonObject& key, const KeyPath& path, qsizetype depth, bool create,
               const std::function<bool(QJsonObject&)>& change)
{
    if (depth == path.size())
        return change(key);
    QJsonObject children = key.value(kKeys).toObject();
    const QString name = memberName(children, path[depth]);
    const QJsonValue found = children.value(name);
    // An absent child converts to an empty object, which is not read-only, so with create set it
    // becomes a new key.
    if ((!found.isObject() && !create) || found.toObject().value(kReadOnly).toBool())
        return false;
    QJsonObject child = found.toObject();
    // JSON objects are copied by value, so each level puts its changed child back into its parent:
    // for {"a", "b"}, b goes into a, then a into the root. After a failure below, nothing is put
    // back here.
    if (!changeKey(child, path, depth + 1, create, change))
        return false;
    children.insert(name, child);
    key.insert(kKeys, children);
    return true;
}

}  // namespace

KeyStore::KeyStore(QString filePath) : filePath_(std::move(filePath)) {}

KeyStore::Loaded KeyStore::load() const
{
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Content that is not a JSON object gives an empty root marked broken, so that save moves the
    // file aside instead of overwriting it.
    if (!document.isObject())
        return {QJsonObject(), true};
    return {document.object(), false};
}

bool KeyStore::save(const Loaded& loaded) const
{
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    if (loaded.broken) {
        const QString aside = filePath_ + QStringLiteral(".broken");
        // rename() does not overwrite, so an older copy must go first. If the rename fails,
        // nothing is written.
        QFile::remove(aside);
        if (!QFile::rename(filePath_, aside))
            return false;
    }
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(loaded.root).toJson());
    return file.commit();
}

bool KeyStore::isOpenable(const KeyPath& path) const { return findKey(load().root, path).has_value(); }

bool KeyStore::create(const KeyPath& path)
{
    Loaded loaded = load();
    if (findKey(loaded.root, path))
        return true;
    return changeKey(loaded.root, path, 0, true, [](QJsonObject&) { return true; }) && save(loaded);
}

std::optional<StoredValue> KeyStore::value(const KeyPath& path, const QString& name) const
{
    const std::optional<QJsonObject> key = findKey(load().root, path);
    if (!key)
        return std::nullopt;
    const QJsonObject values = key->value(kValues).toObject();
    const QJsonValue found = values.value(memberName(values, name));
    if (found.isUndefined())
        return std::nullopt;
    const QJsonObject value = found.toObject();
    // A value of another type is reported as present, but without its data.
    if (value.value(kType).toString() != QStringLiteral("text"))
        return StoredValue{false, QString()};
    return StoredValue{true, value.value(kData).toString()};
}

bool KeyStore::setValue(const KeyPath& path, const QString& name, const QJsonObject& value)
{
    Loaded loaded = load();
    // With create off, a missing key makes this fail, so create has to come first.
    const bool changed = changeKey(loaded.root, path, 0, false, [&](QJsonObject& key) {
        QJsonObject values = key.value(kValues).toObject();
        values.insert(memberName(values, name), value);
        key.insert(kValues, values);
        return true;
    });
    return changed && save(loaded);
}

bool KeyStore::setText(const KeyPath& path, const QString& name, const QString& text)
{
    return setValue(path, name, QJsonObject{{kType, QStringLiteral("text")}, {kData, text}});
}

bool KeyStore::setBinary(const KeyPath& path, const QString& name, const QByteArray& data)
{
    // JSON has no byte strings, so the data is stored as hex: the bytes 10 and 255 become "0aff".
    return setValue(path, name,
                    QJsonObject{{kType, QStringLiteral("binary")}, {kData, QString::fromLatin1(data.toHex())}});
}

QStringList KeyStore::subkeys(const KeyPath& path) const
{
    const std::optional<QJsonObject> key = findKey(load().root, path);
    // A read-only child is listed although isOpenable refuses it.
    return key ? key->value(kKeys).toObject().keys() : QStringList();
}

bool KeyStore::removeTree(const KeyPath& path)
{
    if (path.isEmpty())
        return false;
    Loaded loaded = load();
    const KeyPath parent = path.mid(0, path.size() - 1);
    bool removed = false;
    // A key is removed from its parent's "keys", so changeKey gets the parent path; for
    // {"mp3file"} that is empty, and the edit happens in the root itself.
    const bool changed = changeKey(loaded.root, parent, 0, false, [&](QJsonObject& key) {
        QJsonObject children = key.value(kKeys).toObject();
        const QString name = memberName(children, path.last());
        const QJsonValue child = children.value(name);
        if (!child.isObject() || child.toObject().value(kReadOnly).toBool())
            return false;
        children.remove(name);
        key.insert(kKeys, children);
        removed = true;
        return true;
    });
    return changed && removed && save(loaded);
}
