/*
 * Moves test files as raw bytes, reads a form's station widgets back as plain lists, and blocks
 * writing to a folder for the life of an object. The folder guard records which of its two locks
 * took effect, so that its destructor undoes that one.
 */
#include "radio_test_support.h"

#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace radiotest {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

namespace {
bool setImmutable(const QByteArray& path, bool on)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // Only this one bit changes; the folder's other attribute flags go back as they were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
}  // namespace

UnwritableFolder::UnwritableFolder(const QString& path) : path_(QFile::encodeName(path))
{
    if (::geteuid() != 0) {
        ok_ = ::chmod(path_.constData(), 0555) == 0;
        return;
    }
    immutable_ = setImmutable(path_, true);
    ok_ = immutable_;
}

UnwritableFolder::~UnwritableFolder()
{
    // The lock has to go before the folder can be emptied or deleted. If neither lock took effect,
    // nothing is touched.
    if (immutable_)
        setImmutable(path_, false);
    else if (ok_)
        ::chmod(path_.constData(), 0700);
}

QList<QByteArray> storedNames(const TForm1& form)
{
    QList<QByteArray> names;
    for (int i = 0; i < form.radiosenderLB->count(); ++i)
        names.append(form.sendername_bytes(i));
    return names;
}

QStringList shownNames(const TForm1& form)
{
    QStringList names;
    for (int i = 0; i < form.radiosenderLB->count(); ++i)
        names.append(form.radiosenderLB->item(i)->text());
    return names;
}

QStringList editorLines(const TForm1& form)
{
    const QString text = form.radioRE->toPlainText();
    // split() turns an empty string into one empty line, so an empty editor would otherwise count
    // as one station line.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

}  // namespace radiotest
