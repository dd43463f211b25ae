// FFmpeg's libavcodec and libavutil, loaded on the first stream that needs them: MP3 files
// and MP3 stations never map them.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

// The functions used, by their own names.
#define MP3_AVCODEC_FUNCTIONS(X)                                                                    \
    X(avcodec_find_decoder) X(avcodec_alloc_context3) X(avcodec_open2) X(avcodec_free_context)      \
    X(avcodec_send_packet) X(avcodec_receive_frame) X(av_packet_alloc) X(av_packet_free)
#define MP3_AVUTIL_FUNCTIONS(X) X(av_frame_alloc) X(av_frame_free) X(av_mallocz) X(av_log_set_level)

struct AvLibrary {
#define MP3_AV_MEMBER(name) decltype(&::name) name;
    MP3_AVCODEC_FUNCTIONS(MP3_AV_MEMBER)
    MP3_AVUTIL_FUNCTIONS(MP3_AV_MEMBER)
#undef MP3_AV_MEMBER
};

// The loaded libraries; nullptr when they cannot be loaded. The first call loads them; any
// thread may call.
const AvLibrary* avLibrary();
