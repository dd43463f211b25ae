// What a screen reader reads of each control: German names, and descriptions where the
// name alone does not say what a control does. Buttons and labels with a caption are read
// by it; the Play button's name follows its picture (mp3/playback/transport.cpp), the
// sliders' values are read as time and percent (mp3/playback/playback_wiring.cpp).
#include "TForm1.h"

#include "accessible_controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {
void nennen(QWidget* control, const QString& name, const QString& beschreibung = QString())
{
    control->setAccessibleName(name);
    // An empty description leaves the present one standing, so a call with a name alone cannot
    // erase what `beschreiben` set before.
    if (!beschreibung.isEmpty())
        control->setAccessibleDescription(beschreibung);
}

// Sets the description only and leaves the name to the caption or to a `readAs...` registration.
// Unlike `nennen` it also writes an empty text, which clears the description.
void beschreiben(QWidget* control, const QString& beschreibung) { control->setAccessibleDescription(beschreibung); }
}  // namespace

// Needs every control and the menu used below to exist already, since each pointer is used
// unchecked. A second run does no harm: properties are overwritten and registrations replaced.
void TForm1::namen_setzen()
{
    setAccessibleName(QStringLiteral("MP3-PLAYER"));
    // The second argument is only a stand-by: while SongL shows "abc" its name is "abc", and with
    // no text it is "Titelzeile". A name set with `nennen` would not be read here, as the
    // registered interface answers from the label's text.
    readAsTextLine(SongL, QStringLiteral("Titelzeile"));
    readAsTextLine(bitrateL, QStringLiteral("Bitrate"));
    // Works together with the registration above, which takes over the name but leaves the
    // description to the widget's property.
    beschreiben(bitrateL, QStringLiteral("Bitrate des Songs, beim Radio die Verbindungsversuche"));
    nennen(exitB, QStringLiteral("Beenden"), QStringLiteral("beendet den Player"));
    nennen(rueckB, QStringLiteral("Zurück"), QStringLiteral("voriger Song"));
    nennen(vorB, QStringLiteral("Weiter"), QStringLiteral("nächster Song"));
    beschreiben(PlayB, QStringLiteral("Leertaste oder Escape"));
    // The sliders get a name but no description: once registered with `readValueAs`, their
    // description is the text made from the current value, and one set here would go unread.
    nennen(posTB, QStringLiteral("Position"));
    nennen(volumeTB, QStringLiteral("Lautstärke"));
    beschreiben(lautanpassenCB, QStringLiteral("Songs und Sender klingen ähnlich laut"));

    nennen(ShellTreeView1, QStringLiteral("Ordner"));
    // The keys named in these texts are plain words with no link to the code that handles them;
    // whoever changes a key must change the text as well.
    nennen(FileList1, QStringLiteral("Dateien"), QStringLiteral("Eingabetaste: Song in die Playliste"));
    // `nennen` would give the label a name only. Registering it also gives it the button role and
    // a press action, which reaches the label as a mouse click through `clickLabel`.
    readAsButton(sortNameL, QStringLiteral("nach Name sortieren"));
    readAsButton(sortDateL, QStringLiteral("nach Datum sortieren"));
    nennen(songLB, QStringLiteral("Playliste"), QStringLiteral("Eingabetaste: abspielen"));
    nennen(Hilfsanzeige, QStringLiteral("ganzer Titel"));
    beschreiben(alleB, QStringLiteral("alle Songs der Dateiliste in die Playliste"));
    beschreiben(playlisteB, QStringLiteral("Playliste laden oder speichern"));
    beschreiben(dasRadioB, QStringLiteral("wechselt zwischen Playliste und Sendern"));
    readAsButton(TaskbarL, QStringLiteral("in die Taskleiste"));
    // The order of these two calls does not matter: the description stays on the widget and is
    // looked up when asked for, whichever interface is in place.
    beschreiben(TaskbarL, QStringLiteral("verbirgt das Fenster; das Symbol in der Taskleiste holt es zurück"));
    nennen(radiosenderLB, QStringLiteral("Sender"), QStringLiteral("Eingabetaste: Sender spielen"));
    nennen(eingabefeldE, QStringLiteral("Eingabefeld"));

    nennen(senderP, QStringLiteral("Links aus der Playliste"));
    nennen(sendertitelLB, QStringLiteral("Links"), QStringLiteral("der gewählte Link spielt"));
    beschreiben(senderlisteexitB, QStringLiteral("schließt die Links"));
    beschreiben(senderspeichernB, QStringLiteral("der gewählte Link kommt in die Senderliste"));

    nennen(radioPanel, QStringLiteral("Senderliste bearbeiten"));
    nennen(radioRE, QStringLiteral("Sender und Adressen"), QStringLiteral("eine Zeile je Sender: Name ; Adresse"));
    beschreiben(radiolisteladenB, QStringLiteral("holt die Senderliste vom Server"));
    // Has both texts: the short name says what the button opens, the description adds what comes
    // of it and the shortcut.
    nennen(senderverzeichnisB, QStringLiteral("Senderverzeichnis öffnen"),
           QStringLiteral("sucht Sender im Senderverzeichnis; gefundene kommen in die Senderliste (Strg+F)"));
    beschreiben(radiolistesaveB, QStringLiteral("speichert die Senderliste"));
    beschreiben(radiolisteexitB, QStringLiteral("schließt die Senderliste, ohne zu speichern"));

    nennen(loeschP, QStringLiteral("Datei löschen?"));
    beschreiben(jaB, QStringLiteral("löscht die Datei"));
    beschreiben(neinB, QStringLiteral("behält die Datei"));

    // The menu is a widget of its own, so the name given to `songLB` does not carry over to it,
    // though both are called the same.
    PlaylisteMenu->setAccessibleName(QStringLiteral("Playliste"));
}
