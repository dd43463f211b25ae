// libsoxr, loaded on first use: only streams whose rate differs from the output's need it,
// so a player of 44.1 kHz files never loads it (nor the OpenMP runtime it links).
#pragma once

#include <soxr.h>

// The functions used, by their own names.
#define MP3_SOXR_FUNCTIONS(X) \
    X(soxr_create) X(soxr_process) X(soxr_clear) X(soxr_delete) X(soxr_quality_spec) X(soxr_runtime_spec)

struct SoxrLibrary {
#define MP3_SOXR_MEMBER(name) decltype(&::name) name;
    MP3_SOXR_FUNCTIONS(MP3_SOXR_MEMBER)
#undef MP3_SOXR_MEMBER
};

// The loaded library; nullptr when it cannot be loaded. The first call loads it; any thread
// may call.
const SoxrLibrary* soxrLibrary();
