// A tree of registry keys kept in one JSON file, read for every operation and replaced
// atomically on every change. Names compare without regard to case and keep the case they
// were created with. A key marked "readonly" in the file cannot be opened, changed or
// created below, as a key the user may read but not change. A file that does not parse is
// read as empty and set aside as "<file>.broken" before the first change, so its content is
// not lost.
//
// Format: {"keys": {"<name>": {"values": {"<name>": {"type": "text", "data": "..."} |
//                                          {"type": "binary", "data": "<hex>"}},
//                              "keys": {...}, "readonly": true}}}
#pragma once

#include "registry_accessor.h"

#include <QJsonObject>

class KeyStore {
public:
    explicit KeyStore(QString filePath);

    const QString& filePath() const { return filePath_; }

    // Whether the key exists and may be opened for reading and writing.
    bool isOpenable(const KeyPath& path) const;
    bool create(const KeyPath& path);
    std::optional<StoredValue> value(const KeyPath& path, const QString& name) const;
    bool setText(const KeyPath& path, const QString& name, const QString& text);
    bool setBinary(const KeyPath& path, const QString& name, const QByteArray& data);
    QStringList subkeys(const KeyPath& path) const;
    bool removeTree(const KeyPath& path);

private:
    struct Loaded {
        QJsonObject root;  // the root key: {"keys": ..., "values": ...}
        bool broken = false;
    };
    Loaded load() const;
    bool save(const Loaded& loaded) const;
    bool setValue(const KeyPath& path, const QString& name, const QJsonObject& value);

    QString filePath_;
};
