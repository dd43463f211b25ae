// One FFmpeg audio decoder (AAC, Vorbis or Opus): packets in, interleaved float PCM out.
#pragma once

#include "stream_decoder.h"

#include <cstddef>
#include <string_view>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AvLibrary;

class AvDecoder {
public:
    enum class Codec { Aac, Vorbis, Opus };

    AvDecoder() = default;
    ~AvDecoder();
    AvDecoder(const AvDecoder&) = delete;
    AvDecoder& operator=(const AvDecoder&) = delete;

    // (Re)opens the decoder with the codec's set-up bytes (none for AAC in ADTS); false when
    // FFmpeg cannot be loaded or refuses them.
    bool open(Codec codec, std::string_view extradata = {});
    void close();
    bool isOpen() const { return context_ != nullptr; }

    // Decodes one packet; false when the decoder refused this many packets in a row: the
    // stream is not what it claimed to be. A packet refused now and then is passed over.
    static constexpr int kMaxRefusals = 50;
    bool decode(std::string_view packet, const StreamDecoder::Sink& sink);

private:
    bool decodePacket(std::string_view packet, const StreamDecoder::Sink& sink);
    bool deliver(const StreamDecoder::Sink& sink);

    const AvLibrary* av_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::vector<float> pcm_;
    int refusals_ = 0;  // packets refused in a row
};
