// The master output's mute: the mute switch of the sound server's default sink (libpulse).
// A session is one connection to the server; results are libpulse error numbers (0 on
// success).
#pragma once

#include <memory>
#include <string>

namespace mastermute {

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Connects to the sound server.
    int open();
    // Finds the default sink; *sink gets its name.
    int findDefaultSink(std::string* sink);
    // Mutes (on) or unmutes (off) the named sink.
    int setSinkMute(const std::string& sink, bool on);
    // Reads the named sink's mute switch into *on.
    int getSinkMute(const std::string& sink, bool* on);

private:
    class Connection;
    std::unique_ptr<Connection> connection_;
};

}  // namespace mastermute
