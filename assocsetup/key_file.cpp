/*
 * Holds a key file as a list of raw lines and finds groups and entries by scanning them on each
 * call. groupLines gives a group's range, entryLine searches that range, and the reading and
 * editing methods build on the two. A line index is therefore valid only until the next insertion
 * or removal. value and setValue work on the stored form; escaping is left to the caller, through
 * unescapeString and escapeString.
 */
#include "key_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

std::optional<QString> groupName(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return std::nullopt;
    return QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2));
}

// Names compare exactly after trimming: "Exec =x" is an entry of Exec, "Name[de]=x" is not one of
// Name, and "=x" has no key.
bool isEntryOf(const QByteArray& line, const QString& key)
{
    const qsizetype eq = line.indexOf('=');
    return eq > 0 && !line.startsWith('#') && QString::fromUtf8(line.left(eq).trimmed()) == key;
}

QString entryValue(const QByteArray& line)
{
    return QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
}

QByteArray entryLine(const QString& key, const QString& value) { return (key + u'=' + value).toUtf8(); }

}  // namespace

KeyFile::KeyFile(const QByteArray& data)
{
    if (data.isEmpty())
        return;
    lines_ = data.split('\n');
    endsWithNewline_ = data.endsWith('\n');
    // split() leaves an empty last element after a final newline: "a\nb\n" gives three parts, of
    // which two remain. data() puts the newline back.
    if (endsWithNewline_)
        lines_.removeLast();
}

std::optional<KeyFile> KeyFile::load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return KeyFile();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return KeyFile(file.readAll());
}

bool KeyFile::save(const QString& path) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data());
    return file.commit();
}

QByteArray KeyFile::data() const
{
    QByteArray data = lines_.join('\n');
    if (endsWithNewline_ && !lines_.isEmpty())
        data.append('\n');
    return data;
}

std::optional<std::pair<qsizetype, qsizetype>> KeyFile::groupLines(const QString& group) const
{
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (groupName(lines_[i]) != group)
            continue;
        qsizetype end = i + 1;
        // The group runs to the next header or the end of the file. In "[A]", "x=1", "[B]" group A
        // is (1, 2) and B is (3, 3), an empty range.
        while (end < lines_.size() && !groupName(lines_[end]))
            ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<qsizetype> KeyFile::entryLine(const QString& group, const QString& key) const
{
    const auto range = groupLines(group);
    if (!range)
        return std::nullopt;
    for (qsizetype i = range->first; i < range->second; ++i)
        if (isEntryOf(lines_[i], key))
            return i;
    return std::nullopt;
}

std::optional<QString> KeyFile::value(const QString& group, const QString& key) const
{
    const auto line = entryLine(group, key);
    if (!line)
        return std::nullopt;
    return entryValue(lines_[*line]);
}

void KeyFile::setValue(const QString& group, const QString& key, const QString& value)
{
    if (const auto line = entryLine(group, key)) {
        const bool crlf = lines_[*line].endsWith('\r');
        // The leading "::" reaches the free function, which the member entryLine hides.
        lines_[*line] = ::entryLine(key, value) + (crlf ? "\r" : "");
        return;
    }
    if (const auto range = groupLines(group)) {
        qsizetype at = range->second;
        // Steps back over blank lines so the entry joins its group: with "[A]", "x=1", "", "[B]"
        // at goes from 3 to 2, and the blank line still separates B.
        while (at > range->first && lines_[at - 1].trimmed().isEmpty())
            --at;
        // A new last line gets a newline; after an insertion further up, the file's own ending
        // stays.
        endsWithNewline_ = endsWithNewline_ || at == lines_.size();
        lines_.insert(at, ::entryLine(key, value));
        return;
    }
    endsWithNewline_ = true;
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
        lines_.append(QByteArray());
    lines_.append((u'[' + group + u']').toUtf8());
    lines_.append(::entryLine(key, value));
}

void KeyFile::removeKey(const QString& group, const QString& key)
{
    // Searches anew after each removal because the indexes shift, until no duplicate is left.
    while (const auto line = entryLine(group, key))
        lines_.removeAt(*line);
}

std::optional<QByteArray> KeyFile::rawEntry(const QString& group, const QString& key) const
{
    const auto line = entryLine(group, key);
    if (!line)
        return std::nullopt;
    return lines_[*line];
}

void KeyFile::setRawEntry(const QString& group, const QString& key, const QByteArray& line)
{
    // setValue makes sure that the key has a line, which the raw bytes then replace, spacing and
    // "\r" included.
    setValue(group, key, QString());
    lines_[*entryLine(group, key)] = line;
}

void KeyFile::removeEmptyGroup(const QString& group)
{
    const auto range = groupLines(group);
    if (!range || range->first != range->second)
        return;
    qsizetype header = range->first - 1;
    const bool last = range->second == lines_.size();
    lines_.removeAt(header);
    // With the header gone, header - 1 is the line before it. It goes only when the group was the
    // file's last; elsewhere it still separates the remaining groups.
    if (last && header > 0 && lines_[header - 1].isEmpty())
        lines_.removeAt(header - 1);
}

QString unescapeString(const QString& stored)
{
    QString value;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        // A lone backslash at the end is kept, since no character follows it.
        if (c != u'\\' || i + 1 == stored.size()) {
            value.append(c);
            continue;
        }
        const QChar next = stored[++i];
        switch (next.unicode()) {
        case u's': value.append(u' '); break;
        case u'n': value.append(u'\n'); break;
        case u't': value.append(u'\t'); break;
        case u'r': value.append(u'\r'); break;
        default: value.append(next); break;
        }
    }
    return value;
}

QString escapeString(const QString& value)
{
    QString stored;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'\\': stored.append(QStringLiteral("\\\\")); break;
        case u'\n': stored.append(QStringLiteral("\\n")); break;
        case u'\t': stored.append(QStringLiteral("\\t")); break;
        case u'\r': stored.append(QStringLiteral("\\r")); break;
        // entryValue would trim a leading space, so it is stored as "\s"; spaces inside stay as
        // they are.
        case u' ': stored.append(i == 0 ? QStringLiteral("\\s") : QStringLiteral(" ")); break;
        default: stored.append(c); break;
        }
    }
    return stored;
}
