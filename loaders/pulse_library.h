// libpulse, loaded on first use: the window's start-up does not wait for the sound server's
// client library and the codec libraries it brings; the engine or the master mute loads it
// when it first connects.
#pragma once

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

// The functions used, named without their "pa_" prefix.
#define MP3_PULSE_FUNCTIONS(X)                                                                      \
    X(context_connect) X(context_disconnect) X(context_errno) X(context_get_server_info)            \
    X(context_get_sink_info_by_name) X(context_get_state) X(context_new) X(context_rttime_new)      \
    X(context_rttime_restart)                                                                      \
    X(context_set_sink_input_volume) X(context_set_sink_mute_by_name) X(context_set_state_callback)   \
    X(context_unref) X(cvolume_set) X(stream_cancel_write) X(stream_cork) X(stream_flush)            \
    X(stream_get_index) X(stream_writable_size) X(sw_volume_from_linear)                            \
    X(mainloop_dispatch) X(mainloop_free) X(mainloop_get_api) X(mainloop_new) X(mainloop_poll)      \
    X(mainloop_prepare) X(operation_get_state) X(operation_unref) X(rtclock_now)                    \
    X(stream_begin_write) X(stream_connect_playback) X(stream_disconnect) X(stream_get_latency)     \
    X(stream_get_sample_spec) X(stream_get_state) X(stream_new) X(stream_set_state_callback)        \
    X(stream_set_write_callback) X(stream_unref) X(stream_write) X(threaded_mainloop_free)          \
    X(threaded_mainloop_get_api) X(threaded_mainloop_lock) X(threaded_mainloop_new)                 \
    X(threaded_mainloop_signal) X(threaded_mainloop_start) X(threaded_mainloop_stop)                \
    X(threaded_mainloop_unlock) X(threaded_mainloop_wait) X(usec_to_bytes)                          \
    X(strerror)

struct PulseLibrary {
#define MP3_PULSE_MEMBER(name) decltype(&::pa_##name) name;
    MP3_PULSE_FUNCTIONS(MP3_PULSE_MEMBER)
#undef MP3_PULSE_MEMBER
};

// The loaded library; nullptr when it cannot be loaded. The first call loads it; any thread
// may call.
const PulseLibrary* pulseLibrary();
