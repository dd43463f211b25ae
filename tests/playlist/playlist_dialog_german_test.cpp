// The playlist dialogs speak German under the C locale (ctest runs this with LANG=C): Qt's
// own texts come from its German translations, sizes and dates in the German form.
#include "playlist/playlist_dialogs.h"
#include "german_qt.h"
#include "wait.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Every text the dialog shows or tells: labels, buttons and their tips, menu entries, list
// entries, the column heads and the cells of the detail view.
QStringList shownTexts(QFileDialog& dialog)
{
    // Collects from all children at any depth, visible or not. Several views may show the same
    // folder, so texts can occur twice, which does no harm as the test only asks whether a text is
    // contained.
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text() << button->toolTip();
    for (const QAction* action : dialog.findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    for (const QComboBox* combo : dialog.findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    // Rows and columns are counted below the view's root index, the folder on show, and not from
    // the top of the model.
    for (const QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
            texts << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
                texts << model->index(row, column, view->rootIndex()).data().toString();
    }
    // Qt treats a null string as equal to an empty one, so this drops both kinds.
    texts.removeAll(QString());
    return texts;
}

TEST(PlaylistDialogsInGerman, ShowNoEnglishUnderTheCLocale)
{
    // The locale must come from outside, before the process starts. Run by hand under another
    // LANG, the test stops here instead of passing for the wrong reason.
    ASSERT_EQ(qgetenv("LANG"), "C");
    ASSERT_TRUE(useGermanQtTexts(*qApp)) << "Qt's German translations are not installed";
    QTemporaryDir folder;
    QFile song(folder.filePath(QStringLiteral("liste.m3u")));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    // 1500 bytes are 1500 / 1024 = 1.4648 KiB, which the size column below must show as "1,46
    // KiB", with a decimal comma.
    song.write(QByteArray(1500, 'x'));
    song.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Ordner")));

    // Compared as whole texts, so a longer sentence that merely contains "Open" is not caught; a
    // new English label has to be listed here in full.
    const QSet<QString> english = {
        QStringLiteral("Size"), QStringLiteral("Type"), QStringLiteral("Date Modified"),
        QStringLiteral("Create New Folder"), QStringLiteral("New Folder"), QStringLiteral("Show hidden files"),
        QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Parent Directory"),
        QStringLiteral("List View"), QStringLiteral("Detail View"), QStringLiteral("Rename"),
        QStringLiteral("Delete"), QStringLiteral("Folder"), QStringLiteral("Directory"),
        QStringLiteral("Look in:"), QStringLiteral("Files of type:"), QStringLiteral("File name:"),
        QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("All Files (*)"),
        QStringLiteral("Show Size"), QStringLiteral("Show Type"), QStringLiteral("Show Date Modified"),
        QStringLiteral("m3u File"), QStringLiteral("MP3 audio"),
    };
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "load");
        QFileDialog dialog;
        setUpPlaylistDialog(dialog, save, folder.path(), QString());
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        // "treeView" is the object name Qt's own dialog gives its detail view. Should it be
        // missing, the check below stops the test before the pointer is used.
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        // Asks for the root index on each call, since the model is still filling while the test
        // waits. Columns as used below: 0 name, 1 size, 2 type, 3 date.
        auto cell = [&](int row, int column) { return view->model()->index(row, column, view->rootIndex()).data().toString(); };
        // The model sorts after a delay of its own: wait for the folder to come first.
        ASSERT_TRUE(waitUntil([&] {
            return view->model()->rowCount(view->rootIndex()) == 2 && cell(0, 0) == QStringLiteral("Ordner")
                && !cell(1, 3).isEmpty();
        }));
        const QStringList texts = shownTexts(dialog);
        // The & that marks a shortcut is removed from a copy before the lookup, so "&Open" is
        // found as "Open".
        for (const QString& text : texts)
            EXPECT_FALSE(english.contains(QString(text).remove(u'&'))) << text.toStdString();
        // The loop above would also pass with no texts at all; a German column head that must be
        // there rules that out.
        EXPECT_TRUE(texts.contains(QStringLiteral("Änderungsdatum"))) << texts.join(u'|').toStdString();
        // Folders first: "Ordner", then the playlist.
        EXPECT_EQ(cell(1, 0), QStringLiteral("liste.m3u"));
        EXPECT_EQ(cell(1, 1), QStringLiteral("1,46 KiB"));
        // The file is written during the test, so only the form of its date can be checked: two
        // digits each for day, month and year, then hours and minutes.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d$")).match(cell(1, 3)).hasMatch())
            << cell(1, 3).toStdString();
        EXPECT_EQ(cell(0, 2), QStringLiteral("Verzeichnis"));
    }
}

}  // namespace
