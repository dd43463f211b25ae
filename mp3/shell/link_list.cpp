/*
 * Sorts playlist lines into links, titles and songs by words found anywhere in them, in either
 * case, with links_ starting at -1 so that the first link gets index 0.
 */
#include "shell/link_list.h"

namespace {
bool holds(const QString& line, const char* word) { return line.toUpper().contains(QLatin1String(word)); }
}  // namespace

QString LinkListReader::valueAfterEquals(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? line : line.mid(equals + 1);
}

LinkListReader::Line LinkListReader::read(const QString& line)
{
    Line result;
    if (pls_) {
        if (holds(line, "FILE")) {
            result.link = {valueAfterEquals(line), line};
            ++links_;
        }
        // A title before the first file line names no link.
        if (holds(line, "TITLE") && links_ >= 0)
            result.title = {links_, valueAfterEquals(line)};
    } else if (holds(line, "HTTP")) {
        // The suffix is renewed after use: a base "radio" titles its links "radio", "radio_0",
        // "radio_1".
        result.link = {valueAfterEquals(line), base_ + suffix_};
        ++links_;
        suffix_ = u'_' + QString::number(links_);
    } else if (holds(line, ".MP3")) {
        result.song = line;
    }
    return result;
}
