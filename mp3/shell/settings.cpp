// The settings file mp3.ini: nine lines without keys, read once at start-up and written
// once when the running player ends.
#include "state/TForm1.h"

#include "error.h"
#include "file_name.h"
#include "shell/shell_state.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSlider>
#include <QTreeView>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
QString iniPfad(const QString& ordner) { return ordner + QStringLiteral("mp3.ini"); }

// The tree's first visible item: the one at the top of its view.
QModelIndex ersterSichtbarer(const QTreeView* baum)
{
    return baum->indexAt(QPoint(1, 1));
}

QByteArray beschriftung_von(const QModelIndex& knoten)
{
    return knoten.isValid() ? knoten.data(FolderModel::NameBytesRole).toByteArray() : QByteArray();
}

QByteArray zahl(int wert) { return QByteArray::number(wert); }

// A missing settings file is created empty.
void leere_ini_anlegen(const QString& pfad)
{
    const int fd = ::open(fileNameBytes(pfad).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        throw ioError(errno, true, pfad);
    ::close(fd);
}
}  // namespace

bool TForm1::ini_zeile_lesen()
{
    shell_->ini_zeile = fileNameText(shell_->inidatei.readLine());
    return !shell_->ini_zeile.isEmpty();
}

void TForm1::leseini()
{
    shell_->einstellungen_gelesen = true;
    guarded([this] {
        int fehler = 0;
        if (!shell_->inidatei.open(iniPfad(programm_ordner), &fehler)) {
            leere_ini_anlegen(iniPfad(programm_ordner));
            return;
        }
        ini_lesen_zeilen();
    });
    shell_->inidatei = TextFileReader();  // the file's data is let go in every case
}

void TForm1::ini_lesen_zeilen()
{
    if (ini_zeile_lesen())
        aktueller_ordner_setzen(shell_->ini_zeile);
    if (isFolder(aktueller_ordner())) {
        baum_pfad_setzen(aktueller_ordner());
        ShellTreeView1Click();
    }
    baum_rollen(ini_zeile_lesen() ? shell_->ini_zeile : QString());
    if (ini_zeile_lesen())
        volumeTB->setValue(strToInt(shell_->ini_zeile));
    if (ini_zeile_lesen())
        lautanpassenCB->setChecked((strToInt(shell_->ini_zeile) & 0xFF) != 0);
    if (ini_zeile_lesen())
        shell_->fenster_links = strToInt(shell_->ini_zeile);
    if (ini_zeile_lesen())
        shell_->fenster_oben = strToInt(shell_->ini_zeile);
    if (ini_zeile_lesen()) {
        const int index = strToInt(shell_->ini_zeile);
        radiosenderLB->setCurrentRow(index >= 0 && index < radiosenderLB->count() ? index : -1);
    }
    if (ini_zeile_lesen() && (strToInt(shell_->ini_zeile) & 0xFF) == 1)
        shell_->radio_beim_start = true;
    if (ini_zeile_lesen())
        playlist_ordner_setzen(shell_->ini_zeile);
}

// Scrolls the tree so that the first of its shown items, from the top, whose caption equals
// the text (byte for byte) is its first visible item. Without such an item it stays.
void TForm1::baum_rollen(const QString& beschriftung)
{
    if (beschriftung.isEmpty())
        return;
    const QByteArray gesucht = fileNameBytes(beschriftung);
    for (QModelIndex k = ShellTreeView1->topNode(); k.isValid(); k = ShellTreeView1->indexBelow(k)) {
        if (beschriftung_von(k) == gesucht) {
            ShellTreeView1->scrollToTop(k);
            return;
        }
    }
}

void TForm1::schreibeini()
{
    guarded([this] {
        const QPoint ort = fenster_position();
        writeTextFileAtomically(iniPfad(programm_ordner), {
            fileNameBytes(aktueller_ordner()),
            beschriftung_von(ersterSichtbarer(ShellTreeView1)),
            zahl(volumeTB->value()),
            zahl(lautanpassenCB->isChecked() ? 1 : 0),
            zahl(ort.x()),
            zahl(ort.y()),
            zahl(radiosenderLB->currentRow()),
            zahl(radiomodus() ? 1 : 0),
            fileNameBytes(playlist_ordner()),
        });
    });
}

void TForm1::ini_beim_ende_schreiben()
{
    if (shell_->zweitstart || !shell_->einstellungen_gelesen)
        return;
    schreibeini();
}
