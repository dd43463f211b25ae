// Handles, stale handles, and the engine's life cycle without a sound server.
#include "engine_test_util.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// How many descriptors of this process refer to `path`.
int openDescriptors(const std::string& path)
{
    char real[PATH_MAX];
    // The links under /proc/self/fd name resolved absolute paths, so `path` has to be resolved too
    // before the two can be compared. A file that doesn't exist gives -1, which no test can
    // mistake for "not open".
    if (!::realpath(path.c_str(), real))
        return -1;
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    // The listing also holds "." and "..", which aren't links: readlink fails on them and the
    // check of `n` drops them. The descriptor opened for this listing is seen too, but its target
    // is a directory and never equals the file.
    while (dirent* entry = ::readdir(dir)) {
        std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[PATH_MAX];
        // readlink writes no terminating zero, so the string is built from the returned length.
        ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, std::size_t(n)) == real)
            ++count;
    }
    ::closedir(dir);
    return count;
}

// A real callback, so that a refused sync can be put down to the handle and not to a missing
// function.
void syncNothing(std::uint32_t, std::uint32_t, const char*, void*) {}

// Every operation on `h` fails without effect.
void expectStale(std::uint32_t h)
{
    float buf[16];
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ChannelGetLength(h), kAll64);
    EXPECT_EQ(BASS_ChannelGetPosition(h), kAll64);
    EXPECT_EQ(BASS_StreamGetFilePosition(h, BASS_FILEPOS_END), kAll64);
    // 44100 * 4 bytes are one second of 16-bit stereo at 44.1 kHz, so a live handle of that format
    // would give 1.0; a negative result is the error.
    EXPECT_LT(BASS_ChannelBytes2Seconds(h, 44100 * 4), 0.0);
    EXPECT_FALSE(BASS_ChannelSetPosition(h, 0));
    EXPECT_FALSE(BASS_ChannelPlay(h, false));
    EXPECT_FALSE(BASS_ChannelPause(h));
    EXPECT_FALSE(BASS_ChannelStop(h));
    EXPECT_EQ(BASS_ChannelGetTags(h, BASS_TAG_META), nullptr);
    EXPECT_EQ(BASS_ChannelSetSync(h, BASS_SYNC_META, 0, syncNothing, nullptr), 0u);
    EXPECT_EQ(BASS_ChannelGetLevel(h), kAll32);
    EXPECT_EQ(BASS_ChannelGetData(h, buf, sizeof buf), kAll32);
    EXPECT_FALSE(BASS_StreamFree(h));
}

}  // namespace

TEST(Handles, VersionIs203)
{
    EXPECT_EQ(BASS_GetVersion() >> 16, 0x0203u);
}

TEST(Handles, StaleHandlesFailWithoutEffect)
{
    EngineReset reset;
    {
        SCOPED_TRACE("zero and never issued");
        // Zero is also what a failed create returns, so callers may well pass it on.
        expectStale(0);
        expectStale(0xDEADBEEF);
    }
    std::uint32_t first = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(BASS_StreamFree(first));
    {
        SCOPED_TRACE("freed");
        expectStale(first);
    }
    // Created right after the first was freed, when reuse of its number would be most likely. With
    // reuse, a caller still holding `first` would act on the new stream.
    std::uint32_t second = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first) << "a freed handle was given out again at once";
    // `second` is still open here: the engine's end alone must make its handle stale.
    BASS_Free();
    {
        SCOPED_TRACE("from before BASS_Free");
        expectStale(second);
    }
}

TEST(Handles, FreeReleasesEveryFile)
{
    EngineReset reset;
    const std::string path = fixture("steps.mp3");
    // Starting from zero, the counts below come from these two streams alone.
    ASSERT_EQ(openDescriptors(path), 0);
    std::uint32_t played = BASS_StreamCreateFile(false, path.c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    // A stream over a byte range, 100000 bytes from offset 1000, holds a descriptor of its own,
    // hence two below.
    std::uint32_t decoding = BASS_StreamCreateFile(false, path.c_str(), 1000, 100000, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    ASSERT_NE(played, 0u);
    ASSERT_NE(decoding, 0u);
    EXPECT_EQ(openDescriptors(path), 2);
    BASS_Free();
    EXPECT_EQ(openDescriptors(path), 0);
    EXPECT_EQ(BASS_ChannelIsActive(played), BASS_ACTIVE_STOPPED);
}

TEST(Handles, WithoutSoundServerInitFailsQuicklyAndDecodingStillWorks)
{
    EngineReset reset;
    const char* old = std::getenv("PULSE_SERVER");
    // Copied because setenv may invalidate the pointer getenv gave; afterwards `old` only tells
    // whether the variable was set.
    std::string saved = old ? old : "";
    ::setenv("PULSE_SERVER", "unix:/nonexistent/mp3-test/native", 1);
    auto started = std::chrono::steady_clock::now();
    bool ok = BASS_Init(-1, 44100, 0, nullptr, nullptr);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Restored before the checks, so later tests in this process find the environment as it was.
    // Unset and empty are kept apart.
    if (old)
        ::setenv("PULSE_SERVER", saved.c_str(), 1);
    else
        ::unsetenv("PULSE_SERVER");
    EXPECT_FALSE(ok);
    EXPECT_LT(took, 5.0);
    EXPECT_EQ(BASS_GetVolume(), -1);
    EXPECT_TRUE(BASS_SetVolume(50));  // kept for a server to come

    std::uint32_t h = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 10000, 100000,
                                            BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_SAMPLE_MONO);
    ASSERT_NE(h, 0u);
    // 12500 floats of 4 bytes are the 50000 bytes asked for below.
    std::vector<float> buf(12500);
    EXPECT_GT(BASS_ChannelGetData(h, buf.data(), 50000), 40000u);
    std::uint32_t song = BASS_StreamCreateFile(false, fixture("tone.mp3").c_str(), 0, 0, BASS_STREAM_AUTOFREE);
    // Played, it waits for a server (the engine keeps looking for one until it is freed).
    EXPECT_TRUE(BASS_ChannelPlay(song, false));
    // Play was accepted, but with no output taking sound the position stays at the start.
    EXPECT_EQ(BASS_ChannelGetPosition(song), 0u);
}
