// The open-key bookkeeping shared by the registry backends: resolves key names against the
// root or the open key and turns failed stores into the registry's error messages. Backends
// supply the operations on full key paths.
#pragma once

#include "registry.h"

#include <optional>

// A key's full path: its names from the root down; empty for the root itself.
using KeyPath = QStringList;

// One stored value: text, or anything else (binary data and other kinds).
struct StoredValue {
    bool isText = true;
    QString text;
};

class RegistryAccessor : public Registry {
public:
    bool openKey(const QString& key, bool canCreate) override;
    void closeKey() override;
    QString readString(const QString& name) override;
    void writeString(const QString& name, const QString& value) override;
    void writeBinaryData(const QString& name, const QByteArray& data) override;
    QStringList getKeyNames() override;
    bool deleteKey(const QString& key) override;

    // The path a key name stands for from the open key.
    KeyPath resolve(const QString& key) const;

protected:
    virtual bool keyExists(const KeyPath& path) = 0;
    virtual bool createKey(const KeyPath& path) = 0;
    // std::nullopt when the value does not exist.
    virtual std::optional<StoredValue> readValue(const KeyPath& path, const QString& name) = 0;
    // Both return false when the value cannot be stored.
    virtual bool storeText(const KeyPath& path, const QString& name, const QString& value) = 0;
    virtual bool storeBinary(const KeyPath& path, const QString& name, const QByteArray& data) = 0;
    virtual QStringList subkeyNames(const KeyPath& path) = 0;
    virtual bool deleteTree(const KeyPath& path) = 0;

private:
    std::optional<KeyPath> current_;
};

// Case-insensitive comparison of key and value names, as the registry does.
bool sameName(const QString& a, const QString& b);
// Whether path starts with the given names (compared as sameName).
bool pathStartsWith(const KeyPath& path, const KeyPath& prefix);

[[noreturn]] void throwWriteError(const QString& valueName);
[[noreturn]] void throwTypeError(const QString& valueName);
