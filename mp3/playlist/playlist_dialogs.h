// The dialogs of the playlist files: Qt's own file dialog with German labels, and the
// message box of the "nicht (mehr) gefunden:" report.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Gives Qt's file dialog the texts and settings of the load or save dialog.
void setUpPlaylistDialog(QFileDialog& dialog, bool save, const QString& folder, const QString& file);
// Shows the load or save dialog; returns the chosen file, or "" when cancelled.
QString showPlaylistDialog(QWidget* parent, bool save, const QString& folder, const QString& file);
// A message box without icon and with only an OK button; CR ends a line.
void showPlainMessage(QWidget* parent, const QString& text);
