// The status line and headers of an HTTP or ICY response. libcurl hands them to us through its
// header callback for HTTP; a server that answers "ICY 200 OK" is taken as HTTP/0.9, so its
// status line and headers arrive at the start of the body and HeadParser reads them there.
// Pure, no I/O.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct HttpHead {
    int status = 0;                             // 0 until a status line was read
    std::map<std::string, std::string> fields;  // names lowercased, values trimmed

    // Reads one line of a response head (without or with its CR LF). A status line
    // ("HTTP/1.1 302 Found", "ICY 200 OK") starts a new head, as after a redirect.
    void addLine(std::string_view line);
    std::string field(const std::string& lowercaseName) const;
};

// Collects a head that arrives at the start of a body.
class HeadParser {
public:
    static constexpr std::size_t maxHeadSize = 16384;
    enum class Result { NeedMore, Done, Invalid };

    // True when `start` (the first bytes of a body) looks like an in-body head.
    static bool looksLikeHead(std::string_view start);

    // Takes bytes; on Done, `consumed` bytes of this call belonged to the head and the rest is
    // body. Invalid when the head exceeds maxHeadSize or has no status line.
    Result push(std::string_view data, std::size_t& consumed);
    const HttpHead& head() const { return head_; }

private:
    std::string line_;
    std::size_t size_ = 0;
    HttpHead head_;
};
