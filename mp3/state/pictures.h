// The program's pictures (mp3/resources), compiled in as pixels.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The picture of that name ("mp3", "start", "stop", "zurueck", "vor"); a null pixmap for
// another name.
QPixmap bild(const QString& name);

inline QIcon bildIcon(const QString& name) { return QIcon(bild(name)); }
