// The station list editor: the stations as lines of text "name ; address", parsed back on
// saving, and the update from the server's copy of the list.
#include "state/TForm1.h"

#include "byte_text.h"
#include "http_get.h"
#include "radio/radio_state.h"
#include "textfile.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>

namespace {
// Counts characters when a text line is split and bytes when a stored line is split; whatever
// follows in the address is cut off.
constexpr int kMaxAddress = 1000;
const QString kTrenner = QStringLiteral(" ; ");

// Removes spaces only, so tabs and other white space stay, as in leerzeichen_entfernen. The two
// must agree, or remembered bytes would not be found again.
QByteArray trimSpaces(QByteArray bytes)
{
    while (bytes.startsWith(' '))
        bytes.remove(0, 1);
    while (bytes.endsWith(' '))
        bytes.chop(1);
    return bytes;
}

// The line split as senderzeile_teilen splits its text, on the bytes.
void splitBytes(const QByteArray& line, QByteArray& name, QByteArray& address)
{
    // The first semicolon divides: "A ; B ; C" gives the name "A" and the address "B ; C". A line
    // without one serves as both name and address.
    const qsizetype semicolon = line.indexOf(';');
    name = semicolon < 0 ? line : line.left(semicolon);
    address = semicolon < 0 ? line : line.mid(semicolon + 1, kMaxAddress);
    name = trimSpaces(name);
    address = trimSpaces(address);
}
}  // namespace

QString TForm1::leerzeichen_entfernen(const QString& text)
{
    qsizetype anfang = 0;
    qsizetype ende = text.size();
    while (anfang < ende && text[anfang] == u' ')
        ++anfang;
    while (ende > anfang && text[ende - 1] == u' ')
        --ende;
    // For text of nothing but spaces the first loop runs to the end, so the length is 0 and the
    // result empty.
    return text.mid(anfang, ende - anfang);
}

void TForm1::senderzeile_teilen(const QString& zeile, QString& name, QString& adresse)
{
    const qsizetype semikolon = zeile.indexOf(u';');
    if (semikolon < 0) {
        name = zeile;
        adresse = zeile;
    } else {
        name = zeile.left(semikolon);
        adresse = zeile.mid(semikolon + 1, kMaxAddress);
    }
    name = leerzeichen_entfernen(name);
    adresse = leerzeichen_entfernen(adresse);
}

void TForm1::editorzeile_anhaengen(const QByteArray& name, const QByteArray& adresse)
{
    // Text that UTF-8 would not give back byte for byte is remembered with its bytes.
    for (const QByteArray& teil : {trimSpaces(name), trimSpaces(adresse)}) {
        // The parts are remembered trimmed because saving trims each part before it asks
        // editor_bytes. A lone byte E4, for example, is not valid UTF-8, so no text encodes back
        // to it and the pair is kept.
        const QString text = displayText(teil);
        if (text.toUtf8() != teil)
            radio_->editor_texte.append({text, teil});
    }
    const QString zeile = displayText(name) + kTrenner + displayText(adresse);
    const QByteArray bytes = name + kTrenner.toLatin1() + adresse;
    // The whole line is remembered as well, so that an untouched line can be restored without
    // looking up its parts.
    if (zeile.toUtf8() != bytes)
        radio_->editor_zeilen.insert(zeile, bytes);
    radioRE->appendPlainText(zeile);
}

QByteArray TForm1::editor_bytes(const QString& text) const
{
    // When two byte strings are shown as the same text, the one added first wins. Text that is not
    // in the list was typed or converts without loss, so its UTF-8 form is right.
    for (const auto& [gezeigt, bytes] : radio_->editor_texte)
        if (gezeigt == text)
            return bytes;
    return text.toUtf8();
}

void TForm1::radioCBDblClick()
{
    radioPanel->show();
    radiosenderLB->hide();
    radioRE->clear();
    // The remembered bytes belong to the lines just cleared; both collections are filled again as
    // the stations are appended.
    radio_->editor_texte.clear();
    radio_->editor_zeilen.clear();
    for (int i = 0; i < radiosenderLB->count(); ++i)
        editorzeile_anhaengen(sendername_bytes(i), radio_->radioLB.value(i));
}

void TForm1::radiolisteexitBClick()
{
    senderlisteexitBClick();
    radioPanel->hide();
    radiosenderLB->show();
}

// Rebuilds the station list from the editor's text, then writes the file. The list widget and
// radioLB are emptied together because a row number in one is the index in the other. Empty lines
// are skipped.
void TForm1::radiolistesaveBClick()
{
    senderlisteexitBClick();
    radiosenderLB->clear();
    radio_->radioLB.clear();
    for (QTextBlock zeile = radioRE->document()->begin(); zeile.isValid(); zeile = zeile.next()) {
        if (zeile.text().isEmpty())
            continue;
        // A line as it was shown keeps its bytes, whatever its name holds.
        const auto unveraendert = radio_->editor_zeilen.constFind(zeile.text());
        // Only lines that UTF-8 would not give back are found here; an unchanged plain line takes
        // the path below with the same result.
        if (unveraendert != radio_->editor_zeilen.cend()) {
            QByteArray name;
            QByteArray adresse;
            splitBytes(*unveraendert, name, adresse);
            sender_anhaengen(name, adresse);
            continue;
        }
        QString name;
        QString adresse;
        senderzeile_teilen(zeile.text(), name, adresse);
        // Each part is looked up on its own, so a station whose address was edited still keeps the
        // stored bytes of its name.
        sender_anhaengen(editor_bytes(name), editor_bytes(adresse));
    }
    schreibesender();
    radiolisteexitBClick();
}

// Only starts the download; the editor changes when HTTPGet2DoneFile runs, and a failure ends in
// HTTPGet2Error.
void TForm1::radiolisteladenBClick()
{
    HTTPGet2->setFileName(download_datei(QStringLiteral("mp3snd.tmp")));
    HTTPGet2->setURL(env.stationListUrl);
    HTTPGet2->start();
}

void TForm1::HTTPGet2DoneFile(const QString& datei, qint64)
{
    TextFileReader liste;
    // Opened before the editor is touched, so a file that cannot be read leaves the text as it
    // was.
    if (!liste.open(datei))
        return;
    if (anhaengenRB->isChecked()) {
        radioRE->appendPlainText(QStringLiteral("---------------"));
        SongL->setText(QStringLiteral("Update: Liste vom Server wurde angefügt"));
    } else {
        radioRE->clear();
        SongL->setText(QStringLiteral("Update: Liste vom Server wurde übernommen"));
    }
    while (!liste.atEnd()) {
        // The name needs a statement of its own: C++ does not fix the order in which arguments are
        // evaluated, and two readLine calls in one argument list could swap name and address. The
        // lines go into the editor only; mp3.snd changes on saving.
        const QByteArray name = liste.readLine();
        editorzeile_anhaengen(name, liste.readLine());
    }
    QFile::remove(datei);
}

void TForm1::HTTPGet2Error()
{
    QFile::remove(HTTPGet2->fileName());
    SongL->setText(QStringLiteral("Problem beim Update der Senderliste"));
    download_fehler_melden(*HTTPGet2, "station list update");
}
