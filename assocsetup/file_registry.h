// The registry on a single key store file: the backend of the tests.
#pragma once

#include "key_store.h"

// Each hook forwards to one KeyStore without any desktop lookup, so extensions and command keys
// are plain keys here.
class FileRegistry : public RegistryAccessor {
public:
    explicit FileRegistry(const QString& filePath) : store_(filePath) {}

protected:
    bool keyExists(const KeyPath& path) override { return store_.isOpenable(path); }
    bool createKey(const KeyPath& path) override { return store_.create(path); }
    std::optional<StoredValue> readValue(const KeyPath& path, const QString& name) override
    {
        return store_.value(path, name);
    }
    // Fails when the key does not exist, because KeyStore::setText creates none; createKey has to
    // come first. DesktopRegistry::storeText, by contrast, creates the key itself for values it
    // keeps in its store.
    bool storeText(const KeyPath& path, const QString& name, const QString& value) override
    {
        return store_.setText(path, name, value);
    }
    bool storeBinary(const KeyPath& path, const QString& name, const QByteArray& data) override
    {
        return store_.setBinary(path, name, data);
    }
    QStringList subkeyNames(const KeyPath& path) override { return store_.subkeys(path); }
    bool deleteTree(const KeyPath& path) override { return store_.removeTree(path); }

private:
    KeyStore store_;
};
