// Qt's own texts in German: the player speaks German whatever the locale, and so do the
// dialogs, buttons and menus that Qt builds for it (the file dialog among them).
#pragma once

class QCoreApplication;

// Makes German the default locale and installs Qt's German translations; false when
// they are not installed (Qt's texts then stay English).
bool useGermanQtTexts(QCoreApplication& app);
