// Texts for log lines, shared by the engine and the player: what an error code means, and
// addresses without their user info. Pure, no I/O.
#pragma once

#include <string>
#include <string_view>

// A short English description of a BASS_ERROR_* code: "connection refused",
// "HTTP status 404".
std::string errorDescription(int code);

// `text` with the user info cut from every address in it: "http://user:secret@host/x"
// becomes "http://host/x".
std::string withoutUserInfo(std::string_view text);
