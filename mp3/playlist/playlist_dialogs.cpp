/*
 * Runs Qt's own file dialog for loading or saving a playlist and shows plain messages.
 * showPlaylistDialog keeps the dialog on the stack, has setUpPlaylistDialog prepare it, blocks
 * until it closes and converts the accepted choice. Paths pass through dialogPath on the way in
 * and playerPath on the way out, so Qt's form of a path stays inside. The helpers for labels and
 * controls look up Qt's inner widgets by name, so these must be built first.
 */
#include "playlist_dialogs.h"

#include "file_name.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMessageBox>
#include <utility>

namespace {
// Qt's dialog takes and gives paths in its own encoding, which loses bytes that are not
// UTF-8; names that are UTF-8 pass unchanged.
QString dialogPath(const QString& path) { return QFile::decodeName(fileNameBytes(path)); }
QString playerPath(const QString& path) { return fileNameText(QFile::encodeName(path)); }

// Qt's file model writes sizes and dates in the system's locale: here in the player's.
class LocalSizesAndDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Without a file system model behind the proxy there is nothing to ask; roles other than
        // the shown text, such as icons, pass through.
        if (!files || role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        // A folder falls through to Qt's own text for this column.
        if (index.column() == kSize && !files->isDir(file))
            return QLocale().formattedDataSize(files->size(file));
        if (index.column() == kDate)
            return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    // QFileSystemModel's columns are name 0, size 1, type 2 and date 3.
    static constexpr int kSize = 1;
    static constexpr int kDate = 3;
};

// A label whose text marks an access key ("&") shows it underlined only when it has a buddy.
void giveBuddy(QFileDialog& dialog, const char* label, const char* field)
{
    auto* l = dialog.findChild<QLabel*>(QLatin1String(label));
    auto* w = dialog.findChild<QWidget*>(QLatin1String(field));
    // The object names are internal to Qt; where one is missing, the label stays as it is.
    if (l && w)
        l->setBuddy(w);
}

// The dialog's picture buttons and views, named for a screen reader.
void nameControls(QFileDialog& dialog)
{
    static const std::pair<const char*, const char*> names[] = {
        {"backButton", "Zurück"}, {"forwardButton", "Vor"}, {"toParentButton", "Übergeordneter Ordner"},
        {"newFolderButton", "Neuer Ordner"}, {"listModeButton", "Liste"}, {"detailModeButton", "Details"},
        {"sidebar", "Orte"}, {"listView", "Dateien"}, {"treeView", "Dateien"}};
    for (const auto& [object, name] : names)
        if (auto* w = dialog.findChild<QWidget*>(QLatin1String(object)))
            w->setAccessibleName(QString::fromUtf8(name));
}
}  // namespace

void setUpPlaylistDialog(QFileDialog& dialog, bool save, const QString& folder, const QString& file)
{
    // Must come first: it makes Qt build the widgets that the proxy model and the lookups by name
    // below need.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent and deletes it; Qt puts its file model behind it.
    dialog.setProxyModel(new LocalSizesAndDates(&dialog));
    dialog.setWindowTitle(save ? QStringLiteral("Playliste speichern") : QStringLiteral("Playliste laden"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({QStringLiteral("m3u (*.m3u)"), QStringLiteral("alle (*)")});
    // Qt adds this to a name without a dot: "liste" becomes "liste.m3u", "liste.txt" stays.
    dialog.setDefaultSuffix(QStringLiteral("m3u"));
    dialog.setLabelText(QFileDialog::Accept, save ? QStringLiteral("&speichern") : QStringLiteral("&laden"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("nix"));
    dialog.setLabelText(QFileDialog::LookIn, save ? QStringLiteral("&suchen in..") : QStringLiteral("&suchen in..."));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Datei &Name"));
    dialog.setLabelText(QFileDialog::FileType, save ? QStringLiteral("Datei Typ") : QStringLiteral("Datei Type"));
    giveBuddy(dialog, "lookInLabel", "lookInCombo");
    giveBuddy(dialog, "fileNameLabel", "fileNameEdit");
    giveBuddy(dialog, "fileTypeLabel", "fileTypeCombo");
    nameControls(dialog);
    if (!folder.isEmpty())
        dialog.setDirectory(dialogPath(folder));
    // Comes after the folder: an absolute file path moves the dialog to that file's own folder.
    if (!file.isEmpty())
        dialog.selectFile(dialogPath(file));
}

QString showPlaylistDialog(QWidget* parent, bool save, const QString& folder, const QString& file)
{
    QFileDialog dialog(parent);
    setUpPlaylistDialog(dialog, save, folder, file);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : playerPath(chosen.first());
}

void showPlainMessage(QWidget* parent, const QString& text)
{
    // The replacement works on a copy; two CRs in a row show as an empty line.
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(text).replace(u'\r', u'\n'), QMessageBox::Ok, parent);
    box.exec();
}
