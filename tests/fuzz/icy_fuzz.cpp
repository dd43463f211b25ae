// libFuzzer entry for the ICY demuxer and the in-body response head. Checks, beside memory
// safety, that cutting the data into chunks never changes the result.
#include "http_head.h"
#include "icy_demuxer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Output {
    std::string audio;
    std::vector<std::string> metas;
};

Output demux(std::uint64_t metaint, std::string_view data, std::size_t chunk)
{
    IcyDemuxer demuxer(metaint);
    Output out;
    for (std::size_t at = 0; at < data.size(); at += chunk)
        demuxer.push(data.substr(at, chunk), out.audio, out.metas);
    return out;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 2)
        return 0;
    // First byte: metadata interval (0 = none), second: chunk size; the rest is the stream.
    const std::uint64_t metaint = bytes[0] % 65;
    const std::size_t chunk = 1 + bytes[1] % 97;
    const std::string_view data(reinterpret_cast<const char*>(bytes) + 2, size - 2);

    Output whole = demux(metaint, data, data.size() + 1);
    Output cut = demux(metaint, data, chunk);
    check(whole.audio == cut.audio && whole.metas == cut.metas);
    check(whole.audio.size() <= data.size());
    for (const auto& m : whole.metas)
        check(!m.empty() && m.size() <= 255 * 16 && m.find('\0') == std::string::npos);

    HeadParser parser;
    std::size_t used = 0;
    HeadParser::Result result = parser.push(data, used);
    check(used <= data.size());
    if (result == HeadParser::Result::Done) {
        check(parser.head().status >= 100 && parser.head().status <= 999);
        IcyDemuxer::parseMetaint(parser.head().field("icy-metaint"));
    }
    IcyDemuxer::parseMetaint(data.substr(0, 32));
    return 0;
}
