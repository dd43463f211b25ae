// The registry of file classes as the association tool sees it: keys addressed by paths of
// names joined by backslashes, each holding named text or binary values; the unnamed value
// "" is a key's default value.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Registry {
public:
    virtual ~Registry() = default;

    // Opens a key for reading and writing, creating it when canCreate is set. A name that
    // begins with a backslash is taken from the root, any other from the open key (or the
    // root when none is open). On failure the previously open key, if any, stays open.
    virtual bool openKey(const QString& key, bool canCreate) = 0;
    virtual void closeKey() = 0;
    // A missing value reads as empty text; a value that is not text throws
    // "Ungültiger Datentyp für '%s'".
    virtual QString readString(const QString& name) = 0;
    // Both throw "Fehler beim Setzen der Daten für '%s'" when no key is open or the value
    // cannot be stored.
    virtual void writeString(const QString& name, const QString& value) = 0;
    virtual void writeBinaryData(const QString& name, const QByteArray& data) = 0;
    // Names of the open key's direct subkeys.
    virtual QStringList getKeyNames() = 0;
    // Deletes a key with everything below it; the name is resolved as for openKey.
    virtual bool deleteKey(const QString& key) = 0;
};

// What the tool needs of its process and file system besides the registry.
class ToolHost {
public:
    virtual ~ToolHost() = default;
    virtual bool fileExists(const QString& path) = 0;
    // Waits the given time; the window is drawn meanwhile but takes no input.
    virtual void wait(int milliseconds) = 0;
    virtual void endProgram() = 0;
};
