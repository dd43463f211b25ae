/*
 * Gives the tests whole-file reads and writes and single registry lookups that leave no key open
 * once they return.
 */
#include "assoc_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened compares equal to an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<QString> valueAt(Registry& reg, const QString& key, const QString& name)
{
    if (!reg.openKey(u'\\' + key, false))
        return std::nullopt;
    const QString value = reg.readString(name);
    reg.closeKey();
    return value;
}
