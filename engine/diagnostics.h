// The engine's failure reasons and log lines: the calling thread's last error code, and the
// hook that the player sets to take the lines (BASS_SetLogProc).
#pragma once

#include "engine.h"

#include <string>

// Sets the calling thread's error code; returns it.
int setError(int code);
int lastError();

// Whether a line of `level` goes anywhere: check before making a costly line.
bool logs(int level);
// Hands a line to the hook, without the user info of any address in it.
void logLine(int level, const std::string& text);

// Sets the error code and, when debug lines are wanted, logs what failed and why:
// "<what>: <cause>[ (<detail>)]". Returns `code`.
int fail(int code, const std::string& what, const std::string& detail = {});
