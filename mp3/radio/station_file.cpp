// The station list file mp3.snd: two lines per station, name then address, bytes as stored.
#include "state/TForm1.h"

#include "byte_text.h"
#include "error.h"
#include "radio/radio_state.h"
#include "textfile.h"

#include <QListWidget>
#include <cerrno>

namespace {
QString senderdatei(const QString& programm_ordner) { return programm_ordner + QStringLiteral("mp3.snd"); }
}  // namespace

// Adds to the widget and to radioLB in one step, which keeps row i and address i together. The
// item carries the raw name too, since the shown text may not convert back to the same bytes.
void TForm1::sender_anhaengen(const QByteArray& name, const QByteArray& adresse)
{
    auto* item = new QListWidgetItem(displayText(name));
    item->setData(Qt::UserRole, name);
    radiosenderLB->addItem(item);
    radio_->radioLB.append(adresse);
}

QByteArray TForm1::sendername_bytes(int row) const
{
    return radiosenderLB->item(row)->data(Qt::UserRole).toByteArray();
}

// Appends to the lists without clearing them. A file that cannot be opened, for instance because
// none exists yet, just adds no stations.
void TForm1::lesesender()
{
    TextFileReader datei;
    int fehler = 0;
    if (!datei.open(senderdatei(programm_ordner), &fehler)) {
        if (fehler == EIO)
            throw ioError(fehler, false, senderdatei(programm_ordner));  // opened, but reading failed
        return;
    }
    while (!datei.atEnd()) {
        const QByteArray name = datei.readLine();
        // Name first, in its own statement, since argument order is not fixed.
        sender_anhaengen(name, datei.readLine());
    }
}

void TForm1::schreibesender()
{
    // Three stations give six lines, in the order lesesender reads them.
    QList<QByteArray> zeilen;
    zeilen.reserve(2 * radio_->radioLB.size());
    for (int i = 0; i < radiosenderLB->count(); ++i) {
        zeilen.append(sendername_bytes(i));
        zeilen.append(radio_->radioLB.value(i));
    }
    writeTextFileAtomically(senderdatei(programm_ordner), zeilen);
}
