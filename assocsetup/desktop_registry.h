// The registry on the freedesktop file associations. An extension's default value is the
// desktop's default application of its MIME type (a desktop file id without ".desktop"); a
// class is a desktop entry, and its "Shell\open\command" default value is that entry's Exec
// value. Everything the desktop has no place for lives in the tool's key store file.
#pragma once

#include "key_store.h"
#include "xdg_dirs.h"

class DesktopRegistry : public RegistryAccessor {
public:
    explicit DesktopRegistry(const XdgDirs& dirs);

    // The tool's key store file in the user's data folder.
    static QString storePath(const XdgDirs& dirs);

protected:
    bool keyExists(const KeyPath& path) override;
    bool createKey(const KeyPath& path) override;
    std::optional<StoredValue> readValue(const KeyPath& path, const QString& name) override;
    bool storeText(const KeyPath& path, const QString& name, const QString& value) override;
    bool storeBinary(const KeyPath& path, const QString& name, const QByteArray& data) override;
    QStringList subkeyNames(const KeyPath& path) override;
    bool deleteTree(const KeyPath& path) override;

private:
    bool desktopHasKey(const KeyPath& path) const;
    // A record of the user's mimeapps.list that another type keeps; empty when none does.
    QByteArray firstUserChoice() const;
    bool setExtensionDefault(const KeyPath& path, const QString& mimeType, const QString& className);

    XdgDirs dirs_;
    KeyStore store_;
};
