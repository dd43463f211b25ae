/*
 * Reads a song's tags on a worker thread and hands them back to the receiver's thread in the form
 * the media controls show. An embedded picture is written to a cache folder on the way and passed
 * on as a file URL; if that fails, the other tags still arrive without it.
 */
#include "shell/mpris_tags.h"

#include "file_name.h"
#include "song_tags.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {
QString pictureSuffix(const QString& mimeType)
{
    if (mimeType.compare(QLatin1String("image/png"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(".png");
    if (mimeType.compare(QLatin1String("image/jpeg"), Qt::CaseInsensitive) == 0
        || mimeType.compare(QLatin1String("image/jpg"), Qt::CaseInsensitive) == 0)
        return QStringLiteral(".jpg");
    return QStringLiteral(".img");
}

QString pictureFolder()
{
    const QString mp3 = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/mp3");
    if (!QDir().mkpath(mp3 + QStringLiteral("/covers")))
        return {};
    // With the parent folder open to its owner alone, other users cannot reach the covers below
    // it. This is set again on every call, also for a folder that already existed.
    QFile::setPermissions(mp3, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return mp3 + QStringLiteral("/covers/");
}

MprisSongTags shownTags(const SongTags& tags)
{
    MprisSongTags shown;
    shown.title = QString::fromStdString(tags.title).trimmed();
    shown.artist = QString::fromStdString(tags.artist).trimmed();
    shown.album = QString::fromStdString(tags.album).trimmed();
    shown.trackNumber = tags.track;
    if (!tags.picture.empty()) {
        const QString file = mprisPictureFile(QByteArray::fromStdString(tags.picture),
                                              QString::fromStdString(tags.pictureMimeType));
        if (!file.isEmpty())
            shown.artUrl = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    }
    return shown;
}
}  // namespace

QString mprisPictureFile(const QByteArray& picture, const QString& mimeType)
{
    const QString folder = pictureFolder();
    if (folder.isEmpty())
        return {};
    const QString path = folder + QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha256).toHex())
                       + pictureSuffix(mimeType);
    // The name carries the hash of the content, so a file of the right size is taken as this
    // picture. A missing file has size 0, which does not match, as the caller passes no empty
    // picture.
    if (QFileInfo(path).size() == picture.size())
        return path;
    // QSaveFile writes beside the target and renames on commit, so a failed or broken-off write
    // leaves no partial picture under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(picture) != picture.size() || !file.commit())
        return {};
    return path;
}

void MprisTagReader::read(std::uint32_t handle, const QString& path)
{
    // The task owns its copy of the path's bytes. The queued call carries its own copy of done_,
    // so it no longer needs this reader once the task has ended.
    worker_.post([this, handle, bytes = fileNameBytes(path)] {
        const MprisSongTags tags = shownTags(readSongTags(bytes.toStdString()));
        QMetaObject::invokeMethod(receiver_, [done = done_, handle, tags] { done(handle, tags); }, Qt::QueuedConnection);
    });
}
