// The shell's modal question and its menu, as the form uses them unless a test replaces them.
#pragma once

#include <QPoint>

class QMenu;

// "MP3 verlassen?" with "Ja" and "Abbrechen" at a screen point, kept on the screen; true for "Ja".
bool frage_verlassen_box(QPoint ecke);
// Pops the menu up at a screen point.
void menue_aufklappen(QMenu* menue, QPoint punkt);
