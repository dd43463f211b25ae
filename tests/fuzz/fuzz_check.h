// A broken property found by a fuzz target ends the run as a crash, so that libFuzzer keeps
// the input.
#pragma once

#include <cstdlib>

inline void check(bool ok)
{
    if (!ok)
        std::abort();
}
