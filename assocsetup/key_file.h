// Editing freedesktop key files (mimeapps.list, desktop entries) line by line: lines that
// are not changed stay byte for byte, comments, blank and malformed lines included.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class KeyFile {
public:
    KeyFile() = default;
    explicit KeyFile(const QByteArray& data);

    // nullopt when the file cannot be read; an empty key file when it does not exist.
    static std::optional<KeyFile> load(const QString& path);
    // Replaces the file atomically, creating its folder. False on failure.
    bool save(const QString& path) const;

    QByteArray data() const;

    // The raw value of the first entry of key in the first group of that name.
    std::optional<QString> value(const QString& group, const QString& key) const;
    // Replaces the entry's value in place, or adds the entry at the end of the group, or the
    // group at the end of the file.
    void setValue(const QString& group, const QString& key, const QString& value);
    // Removes every entry of key from the group.
    void removeKey(const QString& group, const QString& key);

    bool hasGroup(const QString& group) const { return groupLines(group).has_value(); }
    // The first entry of key in the group as it stands in the file, line end excluded.
    std::optional<QByteArray> rawEntry(const QString& group, const QString& key) const;
    // Puts a raw entry line in place of the key's first entry (or where setValue adds one).
    void setRawEntry(const QString& group, const QString& key, const QByteArray& line);
    // Removes a group that holds no line at all, with the blank line that setValue put
    // before it.
    void removeEmptyGroup(const QString& group);
    bool isEmpty() const { return lines_.isEmpty(); }
    bool endsWithNewline() const { return endsWithNewline_; }
    void setEndsWithNewline(bool on) { endsWithNewline_ = on; }

private:
    // Index of the first line of the group's entries and one past its last line; nullopt
    // when the group is absent.
    std::optional<std::pair<qsizetype, qsizetype>> groupLines(const QString& group) const;
    std::optional<qsizetype> entryLine(const QString& group, const QString& key) const;

    QList<QByteArray> lines_;
    bool endsWithNewline_ = true;
};

// A desktop entry string value from its stored form (\s \n \t \r \\), and back.
QString unescapeString(const QString& stored);
QString escapeString(const QString& value);
