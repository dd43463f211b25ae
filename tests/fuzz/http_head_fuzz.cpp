// libFuzzer entry for the response head that arrives at the start of a body: cutting the data
// into pieces never changes what is read, and the head stays within its bounds.
#include "fuzz_check.h"
#include "http_head.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {
struct Outcome {
    HeadParser::Result result = HeadParser::Result::NeedMore;
    std::size_t headBytes = 0;  // bytes of the data that belonged to the head
    HttpHead head;
};

Outcome parse(std::string_view data, std::size_t chunk)
{
    HeadParser parser;
    Outcome out;
    for (std::size_t at = 0; at < data.size() && out.result == HeadParser::Result::NeedMore; at += chunk) {
        const std::string_view piece = data.substr(at, chunk);
        std::size_t used = 0;
        out.result = parser.push(piece, used);
        check(used <= piece.size());
        out.headBytes = at + (out.result == HeadParser::Result::Done ? used : piece.size());
    }
    out.head = parser.head();
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t chunk = 1 + bytes[0] % 64;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    HeadParser::looksLikeHead(data);

    const Outcome whole = parse(data, data.size() + 1);
    const Outcome cut = parse(data, chunk);
    check(whole.result == cut.result);
    if (whole.result == HeadParser::Result::Done) {
        check(whole.headBytes == cut.headBytes && whole.headBytes <= HeadParser::maxHeadSize);
        check(whole.head.status == cut.head.status && whole.head.fields == cut.head.fields);
        check(whole.head.status >= 100 && whole.head.status <= 999);
        for (const auto& [name, value] : whole.head.fields) {
            for (const char c : name)
                check(c < 'A' || c > 'Z');
            check(value.empty() || (value.front() != ' ' && value.back() != ' '));
        }
    }
    return 0;
}
