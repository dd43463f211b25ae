// The instance test of a start, made before any window exists: a start that finds the
// running player hands its argument over (or nothing) and ends. Needs Qt's core only.
#pragma once

#include <QString>
#include <optional>

class InstanceConnection;

// Extension of a path's file name from its last "." on, upper case; empty without one.
QString endung_von(const QString& pfad);

// nullopt when no player runs on the channel (this start becomes the player); otherwise
// the exit code of this second start, which has handed its argument to the player when
// the player takes it.
std::optional<int> instanztest(const QString& kanal, const QString& parameter);

// Hands the argument to the running player and waits until its intake took it (a playlist
// is then being read; its rows follow); the exit code.
int aktivieren(InstanceConnection& erstes_fenster, const QString& parameter);
