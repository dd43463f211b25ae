/*
 * Turns an address from the bus into a cleaned local path, or refuses it. The text is first
 * reduced to a path, then the path's form, its ending and finally the file on disk are checked, so
 * the disk is touched only for names that could be accepted.
 */
#include "shell/mpris_uri.h"

#include "file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <sys/stat.h>

namespace {
std::optional<QString> pathOfFileUri(const QString& uri)
{
    const QUrl url(uri);
    if (!url.isValid() || !url.isLocalFile() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return std::nullopt;
    return fileNameOfUrl(url);
}

bool isMediaName(const QString& path)
{
    const QString name = QFileInfo(path).fileName().toUpper();
    return name.endsWith(QLatin1String(".MP3")) || name.endsWith(QLatin1String(".M3U"))
           || name.endsWith(QLatin1String(".PLS"));
}
}  // namespace

std::optional<QString> mprisMediaPath(const QString& uri)
{
    std::optional<QString> path;
    if (uri.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = pathOfFileUri(uri);
    else if (uri.startsWith(u'/'))
        path = uri;
    // A zero character would end the name early for stat(), which would then test another file
    // than the one whose ending was checked.
    if (!path || path->contains(QChar(0)) || !QDir::isAbsolutePath(*path))
        return std::nullopt;
    const QString clean = QDir::cleanPath(*path);
    struct stat st {};
    if (!isMediaName(clean) || stat(fileNameBytes(clean).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return clean;
}
