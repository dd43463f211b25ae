// The lines of a .pls or .m3u playlist given as argument, read one after the other: which
// line adds a link, names a link or adds a song.
#pragma once

#include <QString>
#include <optional>
#include <utility>

class LinkListReader {
public:
    // pls: the .pls form (File and Title lines); else the .m3u form. base: the playlist's
    // name, which titles the links of the .m3u form.
    LinkListReader(bool pls, QString base) : pls_(pls), base_(std::move(base)) {}

    struct Line {
        std::optional<std::pair<QString, QString>> link;  // address and title of a new link
        std::optional<std::pair<int, QString>> title;     // a link's index and its title
        std::optional<QString> song;                      // a song's path, as the line stands
    };
    Line read(const QString& line);

    // The text after the first "=" of a line; the whole line when it has none.
    static QString valueAfterEquals(const QString& line);

private:
    bool pls_;
    QString base_;
    int links_ = -1;  // index of the last link
    QString suffix_;
};
