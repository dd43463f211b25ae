/*
 * Reads response heads, either line by line through HttpHead::addLine() or as raw bytes through
 * HeadParser::push(). The parser collects characters up to each newline, passes the line to
 * addLine() and finishes at the first blank line. Its state lives between calls, so a head may be
 * cut at any byte.
 */
#include "http_head.h"

#include <algorithm>
#include <cctype>

namespace {

std::string_view trim(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "HTTP/1.1 200 OK" or "ICY 200 OK": the status code, or 0 when the line is no status line.
int statusOf(std::string_view line)
{
    if (!startsWith(line, "HTTP/") && !startsWith(line, "ICY "))
        return 0;
    auto space = line.find(' ');
    if (space == std::string_view::npos)
        return 0;
    auto rest = trim(line.substr(space + 1));
    // The code needs three digits, the first not 0: "302 Found" gives 302, while "099" gives 0 and
    // the line is then treated as an ordinary header.
    if (rest.size() < 3 || rest[0] < '1' || rest[0] > '9' || !std::isdigit((unsigned char)rest[1]) ||
        !std::isdigit((unsigned char)rest[2]))
        return 0;
    return (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
}

}  // namespace

void HttpHead::addLine(std::string_view line)
{
    line = trim(line);
    if (int code = statusOf(line)) {
        status = code;
        fields.clear();
        return;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return;
    // The split is at the first colon, so later colons stay in the value. A repeated name replaces
    // the earlier value.
    fields[lower(trim(line.substr(0, colon)))] = std::string(trim(line.substr(colon + 1)));
}

std::string HttpHead::field(const std::string& lowercaseName) const
{
    auto it = fields.find(lowercaseName);
    return it == fields.end() ? std::string() : it->second;
}

bool HeadParser::looksLikeHead(std::string_view start)
{
    std::string_view icy = "ICY ", http = "HTTP/";
    // Only as many characters as have arrived are compared, so "IC" or a lone "H" already counts
    // as a possible head.
    auto n = std::min(start.size(), icy.size());
    auto m = std::min(start.size(), http.size());
    return !start.empty() && (start.substr(0, n) == icy.substr(0, n) || start.substr(0, m) == http.substr(0, m));
}

HeadParser::Result HeadParser::push(std::string_view data, std::size_t& consumed)
{
    consumed = 0;
    while (consumed < data.size()) {
        char c = data[consumed++];
        // The size is summed over all calls, which bounds line_ and the fields even if no newline
        // comes.
        if (++size_ > maxHeadSize)
            return Result::Invalid;
        if (c != '\n') {
            line_ += c;
            continue;
        }
        bool empty = trim(line_).empty();
        if (!empty)
            head_.addLine(line_);
        line_.clear();
        // Checked after each line, so the very first one must be a status line; a leading blank
        // line is invalid.
        if (head_.status == 0)
            return Result::Invalid;
        if (empty)
            return Result::Done;
    }
    return Result::NeedMore;
}
