// The program's own options, answered before anything else runs: a short German usage and
// the version. Every other argument is the player's.
#pragma once

#include <optional>

// The exit code when the first argument is --help (-h) or --version, after printing the
// answer; nullopt for any other start.
std::optional<int> answerInfoOption(int argc, char** argv);
