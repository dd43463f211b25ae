/*
 * Separates audio from in-band metadata with a small state machine: Audio, then Length, then Meta
 * or straight back to Audio. Each turn of the loop consumes what the current part can use, and the
 * counters keep the remainder for the next call.
 */
#include "icy_demuxer.h"

#include <algorithm>

void IcyDemuxer::push(std::string_view data, std::string& audio, std::vector<std::string>& metas)
{
    if (metaint_ == 0) {
        audio.append(data);
        return;
    }
    while (!data.empty()) {
        switch (part_) {
        case Part::Audio: {
            auto n = static_cast<std::size_t>(std::min<std::uint64_t>(audioLeft_, data.size()));
            audio.append(data.substr(0, n));
            data.remove_prefix(n);
            audioLeft_ -= n;
            if (audioLeft_ == 0)
                part_ = Part::Length;
            break;
        }
        case Part::Length:
            // The cast keeps the length from going negative where char is signed: byte 200 means
            // 3200 bytes of text.
            metaLeft_ = static_cast<unsigned char>(data.front()) * std::size_t{16};
            data.remove_prefix(1);
            meta_.clear();
            part_ = metaLeft_ ? Part::Meta : Part::Audio;
            // The next audio stretch is set up here for both cases, since the Meta part returns to
            // Audio without touching the counter.
            audioLeft_ = metaint_;
            break;
        case Part::Meta: {
            auto n = std::min(metaLeft_, data.size());
            meta_.append(data.substr(0, n));
            data.remove_prefix(n);
            metaLeft_ -= n;
            if (metaLeft_ == 0) {
                auto end = meta_.find('\0');
                if (end != std::string::npos)
                    meta_.resize(end);
                if (!meta_.empty())
                    metas.push_back(meta_);
                meta_.clear();
                part_ = Part::Audio;
            }
            break;
        }
        }
    }
}

std::uint64_t IcyDemuxer::parseMetaint(std::string_view value)
{
    constexpr std::uint64_t limit = std::uint64_t{1} << 40;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && blank(value.back()))
        value.remove_suffix(1);
    if (value.empty())
        return 0;
    std::uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return 0;
        // Capping at each digit keeps n * 10 + 9 well inside 64 bits, however long the number is.
        n = std::min(limit, n * 10 + std::uint64_t(c - '0'));
    }
    return n;
}
