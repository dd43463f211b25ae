// libmpg123 in feed mode: MP3 bytes in as they arrive from the network, float PCM out. It
// resynchronises on data that starts in the middle of a frame or holds junk.
#pragma once

#include "stream_decoder.h"

#include <cstddef>
#include <vector>

struct mpg123_handle_struct;

class FeedDecoder : public StreamDecoder {
public:
    FeedDecoder();
    ~FeedDecoder() override;
    FeedDecoder(const FeedDecoder&) = delete;
    FeedDecoder& operator=(const FeedDecoder&) = delete;

    bool valid() const { return mh_ != nullptr; }
    // Feeds bytes and passes on everything they complete; MP3 carries no titles of its own.
    bool feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink&) override;
    std::size_t framesDecoded() const { return framesDecoded_; }

private:
    bool reopen();

    mpg123_handle_struct* mh_ = nullptr;
    std::vector<float> out_;
    int rate_ = 0;
    int channels_ = 0;
    std::size_t framesDecoded_ = 0;
};
