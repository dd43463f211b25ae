// AAC in ADTS frames (LC, HE-AAC v1 and v2) from a network stream, decoded by FFmpeg. The
// framing is ours: a frame is taken once the header after it confirms it, and after junk the
// decoder looks for two headers in a row again.
#pragma once

#include "av_decoder.h"
#include "stream_decoder.h"

#include <string>

class AdtsStreamDecoder : public StreamDecoder {
public:
    bool feed(const unsigned char* data, std::size_t size, const Sink& sink, const TitleSink& titles) override;

private:
    // The length of the frame at the start of the buffer when it can be taken; 0 to wait.
    std::size_t nextFrame();

    AvDecoder decoder_;
    std::string buffer_;
    bool synced_ = false;
};
