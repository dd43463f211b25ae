// Measuring a song's loudness value from four stretches of its file. It opens the file and
// decodes: it runs beside the window's thread (any thread may call it).
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The value; none when the file cannot be opened as a regular file.
std::optional<std::int64_t> measureLoudness(const QString& path);
