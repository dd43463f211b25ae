// The desktop's default application of a MIME type, found by the freedesktop rules for
// mimeapps.list, and the user's choice of it in $XDG_CONFIG_HOME/mimeapps.list.
#pragma once

#include "xdg_dirs.h"

// The desktop file id (with ".desktop") of the default application, "" when there is none:
// the first installed entry of [Default Applications] in the first list that names one; else
// the first installed, not removed application of [Added Associations] and then of the
// desktop files' mimeinfo.cache.
QString defaultApplication(const XdgDirs& dirs, const QString& mimeType);

// Makes desktopId the default in the user's mimeapps.list; an empty id removes the user's
// choice. Every other line of the file stays as it was. False when it cannot be written.
bool setDefaultApplication(const XdgDirs& dirs, const QString& mimeType, const QString& desktopId);

// What the user's mimeapps.list says of a MIME type's default, as a record that
// restoreUserChoice puts back byte for byte: the line itself or that there was none, and how
// the file stood before the tool first changed it (no file, no group for defaults, its last
// line end), taken from `first` when that is another type's record. Empty when the file
// cannot be read.
QByteArray userChoiceRecord(const XdgDirs& dirs, const QString& mimeType, const QByteArray& first = {});
// Puts the user's mimeapps.list back to a record for that MIME type; false when it cannot be
// written.
bool restoreUserChoice(const XdgDirs& dirs, const QString& mimeType, const QByteArray& record);
