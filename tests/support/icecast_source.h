// Feeds a mount of the test Icecast server (127.0.0.1:$MP3_TEST_ICECAST_PORT) from an MP3 file
// with ffmpeg, in real time and looping, and sets the mount's title through the admin
// interface. Passwords come from $MP3_TEST_ICECAST_SOURCE_PASSWORD and
// $MP3_TEST_ICECAST_ADMIN_PASSWORD (tests/services.sh).
//
//   IcecastSource src(fixture("tone.mp3"));      // mount name made unique
//   ASSERT_TRUE(src.start()) << src.error();
//   src.setTitle("Artist - Title");
//   BASS_StreamCreateURL(src.url().c_str(), ...);
#pragma once

#include <atomic>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testsupport {

// How the source sends its file: through ffmpeg (copied or encoded) or, for a file whose
// titles change in the stream itself (chained Ogg), its bytes as they stand.
struct SourceFormat {
    std::vector<std::string> codec;  // ffmpeg's codec arguments; empty: raw bytes
    std::string muxer;               // ffmpeg's output format
    std::string contentType;
    std::string extension;           // of the mount name
    double bytesPerSecond = 0;       // raw bytes: the pace
    std::string inputFormat = {};    // ffmpeg's input format; "lavfi": the file is a filter graph

    static SourceFormat mp3() { return {{"-c", "copy"}, "mp3", "audio/mpeg", ".mp3"}; }
    static SourceFormat encoded(std::vector<std::string> codec, std::string muxer, std::string contentType, std::string extension)
    {
        return {std::move(codec), std::move(muxer), std::move(contentType), std::move(extension)};
    }
    // Sound made by an ffmpeg filter graph (the source's "file"), encoded as it plays.
    static SourceFormat generated(std::vector<std::string> codec, std::string muxer, std::string contentType, std::string extension)
    {
        SourceFormat format{std::move(codec), std::move(muxer), std::move(contentType), std::move(extension)};
        format.inputFormat = "lavfi";
        return format;
    }
    static SourceFormat raw(std::string contentType, std::string extension, double bytesPerSecond)
    {
        return {{}, {}, std::move(contentType), std::move(extension), bytesPerSecond};
    }
};

class IcecastSource {
public:
    // mount: "/name.mp3"; empty gives a unique name ("/test-<pid>-<n>" and the extension).
    explicit IcecastSource(std::string file, std::string mount = {}, SourceFormat format = SourceFormat::mp3());
    ~IcecastSource();
    IcecastSource(const IcecastSource&) = delete;
    IcecastSource& operator=(const IcecastSource&) = delete;

    // Starts ffmpeg and waits until the server lists the mount (up to timeoutMs).
    bool start(int timeoutMs = 10000);
    // Ends ffmpeg by its pid; the mount disappears from the server shortly after.
    void stop();
    bool running() const { return pid_ > 0 || sender_.joinable(); }

    // Sets the mount's current title (admin metadata update, mode=updinfo).
    bool setTitle(const std::string& title);

    // True when the server's status lists the mount right now.
    bool listed() const;

    std::string url() const;      // http://127.0.0.1:PORT/mount
    const std::string& mount() const { return mount_; }
    const std::string& error() const { return error_; }

    static bool available();      // the Icecast variables are set
    static std::string port();
    static std::string baseUrl(); // http://127.0.0.1:PORT

private:
    bool waitListed(int timeoutMs);
    bool startRaw();
    void sendRaw(int fd);

    std::string file_;
    SourceFormat format_;
    std::string mount_;
    std::string error_;
    pid_t pid_ = -1;
    std::thread sender_;  // raw bytes
    std::atomic<bool> stopSending_{false};
};

// Percent-encodes text for a URL query value.
std::string urlEncode(const std::string& text);

}  // namespace testsupport
