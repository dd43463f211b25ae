/*
 * Keeps a file class's open command in the Exec value of its desktop entry and declares the XPL
 * MIME type. Reading uses whichever entry XdgDirs finds; writing and removing touch only the copy
 * in the user's applications folder. After a successful change the matching database tool is run.
 */
#include "desktop_files.h"

#include "key_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

const QString kEntryGroup = QStringLiteral("Desktop Entry");

// Runs a database tool of the desktop when it is installed; its outcome does not matter.
void runIfInstalled(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments);
    // Blocks the caller for at most a minute; a tool still running then is killed when process is
    // destroyed.
    process.waitForFinished(60000);
}

// Start of an entry for a class that has none; writeOpenCommand adds the Exec line after MimeType.
KeyFile newEntry()
{
    return KeyFile(QByteArrayLiteral("[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=MP3-Player\n"
                                     "NoDisplay=true\n"
                                     "Terminal=false\n"
                                     "MimeType=audio/mpeg;audio/x-mpegurl;audio/x-scpls;audio/x-xpl;\n"));
}

QString userEntryPath(const XdgDirs& dirs, const QString& className)
{
    return dirs.userApplications() + u'/' + className + QStringLiteral(".desktop");
}

const QByteArray kXplPackage = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"audio/x-xpl\">\n"
    "    <comment>XPL-Wiedergabeliste</comment>\n"
    "    <glob pattern=\"*.xpl\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n");

}  // namespace

bool isClassName(const QString& name)
{
    // The name becomes part of a file path, so "a/b" would point into another folder.
    if (name.isEmpty() || name.startsWith(u'.') || name.contains(u'/') || name.contains(u';'))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

std::optional<QString> readOpenCommand(const XdgDirs& dirs, const QString& className)
{
    const QString path = dirs.findDesktopEntry(className + QStringLiteral(".desktop"));
    const std::optional<KeyFile> entry = path.isEmpty() ? std::nullopt : KeyFile::load(path);
    if (!entry)
        return std::nullopt;
    const std::optional<QString> exec = entry->value(kEntryGroup, QStringLiteral("Exec"));
    return exec ? std::optional<QString>(unescapeString(*exec)) : std::nullopt;
}

bool writeOpenCommand(const XdgDirs& dirs, const QString& className, const QString& command)
{
    const QString target = userEntryPath(dirs, className);
    const QString installed = dirs.findDesktopEntry(className + QStringLiteral(".desktop"));
    // The user's copy goes first so that its other lines survive; otherwise the installed entry
    // serves as the template, and only Exec differs in the new copy.
    const QString source = QFileInfo(target).isFile() ? target : installed;
    std::optional<KeyFile> entry = source.isEmpty() ? newEntry() : KeyFile::load(source);
    // An entry that exists but cannot be read ends the call here rather than being replaced by a
    // fresh one.
    if (!entry)
        return false;
    entry->setValue(kEntryGroup, QStringLiteral("Exec"), escapeString(command));
    if (!entry->save(target))
        return false;
    runIfInstalled(QStringLiteral("update-desktop-database"), {dirs.userApplications()});
    return true;
}

bool removeUserEntry(const XdgDirs& dirs, const QString& className)
{
    const QString path = userEntryPath(dirs, className);
    // Nothing to remove counts as success; an entry outside the user's folder is left alone.
    if (!QFileInfo::exists(path))
        return true;
    if (!QFile::remove(path))
        return false;
    runIfInstalled(QStringLiteral("update-desktop-database"), {dirs.userApplications()});
    return true;
}

bool declareXplMimeType(const XdgDirs& dirs)
{
    const QString mimeFolder = dirs.dataHome + QStringLiteral("/mime");
    const QString path = mimeFolder + QStringLiteral("/packages/mp3-xpl.xml");
    QFile existing(path);
    // Identical bytes mean the type is already declared, so neither the file nor the database is
    // touched again.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == kXplPackage)
        return true;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(kXplPackage);
    if (!file.commit())
        return false;
    // The tool expects the mime folder itself, not the packages folder inside it.
    runIfInstalled(QStringLiteral("update-mime-database"), {mimeFolder});
    return true;
}
