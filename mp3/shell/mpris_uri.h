// Which addresses a desktop may ask the player to open over D-Bus.
#pragma once

#include <QString>
#include <optional>

// The local file an address names, when the player takes it: an absolute path or a file://
// URI (without host, query or fragment) of an existing regular file whose name ends in
// .mp3, .m3u or .pls, in any letter case. Anything else gives nullopt.
std::optional<QString> mprisMediaPath(const QString& uri);
