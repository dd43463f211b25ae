/*
 * Wraps FFmpeg's send/receive decoding behind a function table obtained at run time. open() builds
 * the context, frame and packet; decode() sends one packet through decodePacket(), and deliver()
 * then fetches the finished frames, converts them to interleaved float with at most two channels
 * and calls the sink. The sample buffer is reused for each frame, so the sink's pointer holds good
 * just until the next one is converted.
 */
#include "av_decoder.h"

#include "av_library.h"

#include <cstring>

namespace {

AVCodecID codecId(AvDecoder::Codec codec)
{
    switch (codec) {
    case AvDecoder::Codec::Aac: return AV_CODEC_ID_AAC;
    case AvDecoder::Codec::Vorbis: return AV_CODEC_ID_VORBIS;
    case AvDecoder::Codec::Opus: return AV_CODEC_ID_OPUS;
    }
    return AV_CODEC_ID_NONE;
}

template <class Sample>
float toFloat(Sample s)
{
    // 16-bit samples map to -1.0 up to just below 1.0: -32768 gives -1.0 and 16384 gives 0.5.
    if constexpr (std::is_same_v<Sample, float>)
        return s;
    else
        return float(s) / 32768.0f;
}

// Interleaves the first `channels` channels of a frame into `out`.
template <class Sample>
void interleave(const AVFrame& frame, bool planar, int channels, std::vector<float>& out)
{
    const auto frames = std::size_t(frame.nb_samples);
    // Packed samples are stepped over by the frame's own channel count, not by `channels`: with 6
    // channels in the frame, sample 1 of frame 2 is at index 13. Planar frames have one array per
    // channel. `channels` must not exceed the frame's count.
    const int stride = frame.ch_layout.nb_channels;
    out.resize(frames * std::size_t(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const Sample s = planar ? reinterpret_cast<const Sample*>(frame.extended_data[c])[i]
                                    : reinterpret_cast<const Sample*>(frame.extended_data[0])[i * std::size_t(stride) + std::size_t(c)];
            out[i * std::size_t(channels) + std::size_t(c)] = toFloat(s);
        }
}

}  // namespace

AvDecoder::~AvDecoder() { close(); }

bool AvDecoder::open(Codec codec, std::string_view extradata)
{
    // Reopening releases the previous context first; the failure paths below also end without a
    // context, so isOpen() is then false.
    close();
    av_ = avLibrary();
    if (!av_)
        return false;
    const AVCodec* decoder = av_->avcodec_find_decoder(codecId(codec));
    if (!decoder)
        return false;
    context_ = av_->avcodec_alloc_context3(decoder);
    frame_ = av_->av_frame_alloc();
    packet_ = av_->av_packet_alloc();
    if (!context_ || !frame_ || !packet_) {
        close();
        return false;
    }
    if (!extradata.empty()) {
        // The context frees it; FFmpeg's readers may read past the end into the padding.
        auto* bytes = static_cast<std::uint8_t*>(av_->av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!bytes) {
            close();
            return false;
        }
        std::memcpy(bytes, extradata.data(), extradata.size());
        context_->extradata = bytes;
        context_->extradata_size = int(extradata.size());
    }
    if (av_->avcodec_open2(context_, decoder, nullptr) < 0) {
        close();
        return false;
    }
    return true;
}

void AvDecoder::close()
{
    // Without the library nothing was allocated. FFmpeg's free functions null the pointers they
    // are given, so a second close() finds nothing to free.
    if (!av_)
        return;
    if (context_)
        av_->avcodec_free_context(&context_);
    if (frame_)
        av_->av_frame_free(&frame_);
    if (packet_)
        av_->av_packet_free(&packet_);
}

bool AvDecoder::decode(std::string_view packet, const StreamDecoder::Sink& sink)
{
    if (decodePacket(packet, sink)) {
        refusals_ = 0;
        return true;
    }
    // The 49th refusal in a row still returns true and the 50th returns false; one accepted packet
    // starts the count again.
    return ++refusals_ < kMaxRefusals;
}

bool AvDecoder::decodePacket(std::string_view packet, const StreamDecoder::Sink& sink)
{
    if (!context_ || packet.empty())
        return false;
    // Not reference counted: the decoder copies the bytes, with padding.
    packet_->data = reinterpret_cast<std::uint8_t*>(const_cast<char*>(packet.data()));
    packet_->size = int(packet.size());
    const int sent = av_->avcodec_send_packet(context_, packet_);
    // The packet merely borrowed the caller's bytes, so the pointer is cleared before it can
    // dangle.
    packet_->data = nullptr;
    packet_->size = 0;
    // An accepted packet that yields no frame yet counts as a success, since decoders may hold
    // back output.
    return sent >= 0 && deliver(sink);
}

bool AvDecoder::deliver(const StreamDecoder::Sink& sink)
{
    // Fetches until the decoder has no more frames, as one packet may give several and undrained
    // output can make it refuse the next packet.
    while (av_->avcodec_receive_frame(context_, frame_) >= 0) {
        const int channels = std::min(frame_->ch_layout.nb_channels, 2);  // front left and right
        const int rate = frame_->sample_rate;
        if (channels <= 0 || rate <= 0 || frame_->nb_samples <= 0)
            continue;
        switch (frame_->format) {
        case AV_SAMPLE_FMT_FLT: interleave<float>(*frame_, false, channels, pcm_); break;
        case AV_SAMPLE_FMT_FLTP: interleave<float>(*frame_, true, channels, pcm_); break;
        case AV_SAMPLE_FMT_S16: interleave<std::int16_t>(*frame_, false, channels, pcm_); break;
        case AV_SAMPLE_FMT_S16P: interleave<std::int16_t>(*frame_, true, channels, pcm_); break;
        // A sample format without a conversion counts as a refusal of the packet.
        default: return false;
        }
        sink(pcm_.data(), std::size_t(frame_->nb_samples), rate, channels);
    }
    return true;
}
