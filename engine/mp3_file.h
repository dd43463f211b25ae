// An MP3 decoder (libmpg123) over a byte range of a file, delivering 32-bit float samples.
// The file is opened read-only and stays open as long as the decoder lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct mpg123_handle_struct;

class Mp3File {
public:
    struct Options {
        std::uint64_t offset = 0;  // first byte of the range
        std::uint64_t length = 0;  // bytes of the range; 0: to the end of the file
        bool mono = false;         // mix down to one channel
        // When the whole range is scanned for an exact length and a seek index:
        //   Now       on opening;
        //   OnDemand  when the length or a seek is first asked for (a stretch decoded once
        //             from its start never needs it); on opening only when the range opens
        //             with an info frame, whose gapless trimming the scan checks against it;
        //   Never     the length stays unknown.
        enum class Scan { Now, OnDemand, Never };
        Scan scan = Scan::Now;
        // Read the range in small blocks at first (a stretch needs a few KB of it), growing
        // while it is read on; otherwise in large blocks from the start.
        bool smallReads = false;
    };

    // Opens and reads the first frame; nullptr when the file cannot be opened or holds no MP3
    // frame the decoder accepts, with the cause as the calling thread's error code.
    static std::unique_ptr<Mp3File> open(const std::string& path, const Options& options);
    ~Mp3File();
    Mp3File(const Mp3File&) = delete;
    Mp3File& operator=(const Mp3File&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Length in sample frames (exact after a scan); -1 when unknown. May run a pending scan.
    std::int64_t frames() const;
    // Bytes of the range.
    std::uint64_t dataLength() const;
    // Bytes of the range's audio data: the range less the tags at its ends.
    std::uint64_t audioLength() const;

    // Decodes up to `maxFrames` frames into `out` (interleaved). Returns the frames written;
    // 0 only at the end of the stream (or on an error that ends it).
    std::size_t read(float* out, std::size_t maxFrames);
    // Moves to a sample frame; false when that fails.
    bool seek(std::int64_t frame);
    // Frame that the next read() starts at.
    std::int64_t tell() const;
    bool ended() const { return ended_; }

    struct Range;  // the file range behind the decoder's reader callbacks

private:
    Mp3File() = default;
    bool start(const Options& options, bool reachesFileEnd);
    bool opensWithInfoFrame() const;
    bool scan() const;

    mpg123_handle_struct* mh_ = nullptr;
    std::unique_ptr<Range> range_;
    int rate_ = 0;
    int channels_ = 0;
    mutable std::int64_t frames_ = -1;
    mutable std::int64_t audioLength_ = -1;
    mutable bool scanPending_ = false;
    bool ended_ = false;
};

// Calls the library's one-time set-up.
void mp3LibraryInit();
