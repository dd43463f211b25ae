/*
 * Answers the informational options on standard output and tells the caller whether to end, with
 * an exit code, or to start normally. Just the first argument is compared, and exactly.
 */
#include "shell/usage.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kUsage =
    "Aufruf: mp3 [DATEI]\n"
    "MP3-PLAYER: spielt MP3-Dateien aus einer Playliste und Internetradio.\n"
    "\n"
    "DATEI ist ein Lied (.mp3) oder eine Playliste (.m3u, .pls):\n"
    "  ein Lied kommt in die Playliste und spielt, wenn nichts anderes spielt;\n"
    "  eine Playliste bringt ihre Lieder in die Playliste und ihre Radio-Links\n"
    "  in eine eigene Leiste, deren erster Link sofort spielt.\n"
    "Es läuft nur ein Player je Benutzer: ein zweiter Aufruf gibt DATEI an ihn\n"
    "weiter und endet.\n"
    "\n"
    "Dateien (in $XDG_CONFIG_HOME/mp3/, sonst ~/.config/mp3/):\n"
    "  mp3.ini   die Einstellungen\n"
    "  mp3.snd   die Senderliste, je Sender zwei Zeilen: Name und Adresse\n"
    "\n"
    "Tasten, wo auch immer der Fokus ist:\n"
    "  Pause     Play/Pause; zweimal schnell: Ton aus\n"
    "  Druck     leiser\n"
    "  Rollen    lauter\n"
    "\n"
    "  -h, --help   diese Hilfe\n"
    "  --version    die Version\n"
    "\n"
    "Handbuch: man mp3\n";
}  // namespace

// For example, "mp3 --help" prints the usage and gives 0, while "mp3 song.mp3 --help" gives
// nullopt, since the option comes second.
std::optional<int> answerInfoOption(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    const char* option = argv[1];
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0)
        std::fputs(kUsage, stdout);
    else if (std::strcmp(option, "--version") == 0)
        std::printf("mp3 %s\n", MP3_VERSION);
    else
        return std::nullopt;
    // Output may still sit in the stdio buffer, where a full disk or closed pipe has not shown
    // yet; flushing here brings such a failure into the exit code as 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
