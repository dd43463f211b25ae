// Files of the user's desktop database that the association tool writes: the desktop entry
// of a file class and the MIME type of ".xpl" files.
#pragma once

#include "xdg_dirs.h"

#include <optional>

inline const QString kXplMimeType = QStringLiteral("audio/x-xpl");

// A file class name usable as a desktop file id: not empty, no "/", no leading ".", no
// control characters, no ";" (the list separator of mimeapps.list).
bool isClassName(const QString& name);

// The Exec value of the class's installed desktop entry; nullopt when there is none.
std::optional<QString> readOpenCommand(const XdgDirs& dirs, const QString& className);
// Writes the Exec value into the user's copy of the class's desktop entry (made from the
// installed one, or new). False when it cannot be written.
bool writeOpenCommand(const XdgDirs& dirs, const QString& className, const QString& command);
// Removes the user's desktop entry of the class. False when it stays.
bool removeUserEntry(const XdgDirs& dirs, const QString& className);

// Declares kXplMimeType for "*.xpl" in the user's MIME database. False when it cannot.
bool declareXplMimeType(const XdgDirs& dirs);
