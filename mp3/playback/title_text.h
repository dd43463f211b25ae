// The title of a radio stream from its meta text (StreamTitle='...';StreamUrl='...';).
#pragma once

#include <QString>

// The quoted title followed by two blanks; an absent meta text counts as empty. Bytes that
// are valid UTF-8 are read as UTF-8, others as Windows-1252.
QString streamTitle(const char* meta);
