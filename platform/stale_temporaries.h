// The temporary files an atomic write leaves behind when its process is killed half-way
// ("<name>.tmp-<pid>-<n>", as writeTextFileAtomically names them): removed once the process
// that wrote them is gone.
#pragma once

#include <QString>

// Removes from `folder` each such regular file of the user's own whose process no longer
// runs; returns how many were removed. Files of running processes and all else stay.
int removeStaleTemporaries(const QString& folder);
