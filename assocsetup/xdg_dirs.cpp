/*
 * Takes the base folders from the environment once, in fromEnvironment, and derives all other
 * paths from them on each call. The user's folder comes before the system's in every list built
 * here, so a search that stops at its first hit prefers the user's files.
 */
#include "xdg_dirs.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString envPath(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // An unset, empty or relative value gives the fallback.
    return QDir::isAbsolutePath(value) ? value : fallback;
}

QStringList envPaths(const char* name, const QStringList& fallback)
{
    QStringList paths;
    for (const QString& p : qEnvironmentVariable(name).split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(p))
            paths.append(p);
    // Relative entries are dropped one by one, and the fallback applies only if none is left:
    // "rel:/opt/share" gives just /opt/share.
    return paths.isEmpty() ? fallback : paths;
}

}  // namespace

XdgDirs XdgDirs::fromEnvironment()
{
    const QString home = QDir::homePath();
    XdgDirs dirs;
    dirs.configHome = envPath("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    dirs.configDirs = envPaths("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    dirs.dataHome = envPath("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    dirs.dataDirs = envPaths("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
    for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        dirs.currentDesktops.append(d.toLower());
    return dirs;
}

QStringList XdgDirs::applicationFolders() const
{
    QStringList folders{userApplications()};
    for (const QString& d : dataDirs)
        folders.append(d + QStringLiteral("/applications"));
    return folders;
}

QStringList XdgDirs::mimeappsLists() const
{
    QStringList folders = QStringList{configHome} + configDirs;
    folders += applicationFolders();
    QStringList lists;
    for (const QString& folder : folders) {
        // With currentDesktops holding "kde", each folder gives kde-mimeapps.list and then
        // mimeapps.list.
        for (const QString& desktop : currentDesktops)
            lists.append(folder + u'/' + desktop + QStringLiteral("-mimeapps.list"));
        lists.append(folder + QStringLiteral("/mimeapps.list"));
    }
    return lists;
}

QString XdgDirs::findDesktopEntry(const QString& desktopId) const
{
    // A slash could lead out of the applications folders, so such an id counts as not installed.
    if (desktopId.isEmpty() || desktopId.contains(u'/') || desktopId.startsWith(u'.'))
        return QString();
    for (const QString& folder : applicationFolders()) {
        // An id "vendor-name.desktop" may also live in a subfolder: vendor/name.desktop.
        QStringList candidates{folder + u'/' + desktopId};
        const qsizetype dash = desktopId.indexOf(u'-');
        // Only the first dash is split, so a-b-c.desktop is also looked for as a/b-c.desktop. A
        // dash at the start would leave the subfolder's name empty.
        if (dash > 0)
            candidates.append(folder + u'/' + desktopId.left(dash) + u'/' + desktopId.mid(dash + 1));
        for (const QString& path : candidates)
            if (QFileInfo(path).isFile())
                return path;
    }
    return QString();
}
