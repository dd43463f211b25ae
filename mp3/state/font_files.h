// Which installed font files the window's text is drawn from.
#pragma once

// Loads the font configuration and the list of installed fonts, as FcInit does, leaving out
// the Type 1 copies of the window's font where an OpenType copy of it is installed beside
// them. Both copies draw the same letters (widths within a pixel or two a line); fontconfig prefers the
// OpenType one, while Qt's font list would take whichever it lists first, and a Type 1 face
// takes several times as long to load. Runs on any thread, before the first font is used.
void loadFontFiles();
