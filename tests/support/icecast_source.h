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

#include <string>
#include <sys/types.h>

namespace testsupport {

class IcecastSource {
public:
    // mount: "/name.mp3"; empty gives a unique name ("/test-<pid>-<n>.mp3").
    explicit IcecastSource(std::string mp3File, std::string mount = {});
    ~IcecastSource();
    IcecastSource(const IcecastSource&) = delete;
    IcecastSource& operator=(const IcecastSource&) = delete;

    // Starts ffmpeg and waits until the server lists the mount (up to timeoutMs).
    bool start(int timeoutMs = 10000);
    // Ends ffmpeg by its pid; the mount disappears from the server shortly after.
    void stop();
    bool running() const { return pid_ > 0; }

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
    std::string file_;
    std::string mount_;
    std::string error_;
    pid_t pid_ = -1;
};

// Percent-encodes text for a URL query value.
std::string urlEncode(const std::string& text);

}  // namespace testsupport
