#include "playlist_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

QString showPlaylistDialog(QWidget* parent, bool save, const QString& folder, const QString& file)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({QStringLiteral("m3u (*.m3u)"), QStringLiteral("alle (*)")});
    dialog.setDefaultSuffix(QStringLiteral("m3u"));
    dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("&speichern") : QStringLiteral("&laden"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("nix"));
    dialog.setLabelText(QFileDialog::LookIn, save ? QStringLiteral("&suchen in..") : QStringLiteral("&suchen in..."));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Datei &Name"));
    dialog.setLabelText(QFileDialog::FileType, save ? QStringLiteral("Datei Typ") : QStringLiteral("Datei Type"));
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (!file.isEmpty())
        dialog.selectFile(file);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void showPlainMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(text).replace(u'\r', u'\n'), QMessageBox::Ok, parent);
    box.exec();
}
