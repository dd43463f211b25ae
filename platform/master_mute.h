// The master output's mute: the mute switch of the sound server's default sink (libpulse).
// Each call connects to the server, does its work and disconnects; results are libpulse
// error numbers (0 on success).
#pragma once

#include <string>

namespace mastermute {

// Finds the default sink; *sink gets its name.
int findDefaultSink(std::string* sink);
// Mutes (on) or unmutes (off) the named sink.
int setSinkMute(const std::string& sink, bool on);
// Reads the named sink's mute switch into *on.
int getSinkMute(const std::string& sink, bool* on);

}  // namespace mastermute
