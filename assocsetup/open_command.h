// The open command of the player's file class: the player in the tool's folder with the
// opened file as its single argument, written as a desktop entry Exec value.
#pragma once

#include <QString>

// The player's file name; the start-up looks for it and "sichern" recognises its command by it.
inline const QString kPlayerFileName = QStringLiteral("mp3");

// One Exec argument: quoted when it holds a reserved character, with ", `, $ and \ escaped
// inside the quotes, and % doubled, so that no path can add arguments or field codes.
QString quoteExecArgument(const QString& argument);

// The Exec value that starts the player in folder with one file: "<folder>/mp3" %f.
QString playerOpenCommand(const QString& folder);
