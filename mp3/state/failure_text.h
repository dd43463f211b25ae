// The German cause of a failure, from the engine's error code, as the title line's tool tip
// and the tray tip show it: "Server antwortet 404", "Name nicht gefunden".
#pragma once

#include <QString>

QString fehlertext(int code);
