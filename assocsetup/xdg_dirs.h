// The user's and the system's XDG base folders (config, data).
#pragma once

#include <QString>
#include <QStringList>

struct XdgDirs {
    QString configHome;          // $XDG_CONFIG_HOME, ~/.config
    QStringList configDirs;      // $XDG_CONFIG_DIRS, /etc/xdg
    QString dataHome;            // $XDG_DATA_HOME, ~/.local/share
    QStringList dataDirs;        // $XDG_DATA_DIRS, /usr/local/share:/usr/share
    QStringList currentDesktops; // $XDG_CURRENT_DESKTOP, lower case

    static XdgDirs fromEnvironment();

    QString userApplications() const { return dataHome + QStringLiteral("/applications"); }
    // Every applications folder, the user's first.
    QStringList applicationFolders() const;
    // Every mimeapps.list in the order of precedence, desktop-specific ones before the
    // common one in each folder.
    QStringList mimeappsLists() const;
    // The desktop entry file of a desktop file id, or "" when it is not installed.
    QString findDesktopEntry(const QString& desktopId) const;
};
