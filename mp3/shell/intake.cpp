// The argument intake: a text set into eingabefeldE adds a song, or reads a playlist file
// into the playlist and the link lists.
#include "state/TForm1.h"

#include "error.h"
#include "shell/link_list.h"
#include "file_name.h"
#include "shell/second_start.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>

namespace {
enum class Listenform { keine, pls, m3u };

QString dateiname(const QString& pfad) { return pfad.mid(pfad.lastIndexOf(u'/') + 1); }

// The folder part of a path, without its trailing "/" except for the root.
QString ordnerteil(const QString& pfad)
{
    const qsizetype schnitt = pfad.lastIndexOf(u'/');
    if (schnitt < 0)
        return {};
    return schnitt == 0 ? QStringLiteral("/") : pfad.left(schnitt);
}

// The playlist's name up to its first "."; a name that begins with "." gives its first
// ten characters.
QString basisname(const QString& pfad)
{
    const QString name = dateiname(pfad);
    if (name.startsWith(u'.'))
        return name.left(10);
    return name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
}
}  // namespace

QString TForm1::wert_nach_gleich(const QString& zeile) { return LinkListReader::valueAfterEquals(zeile); }

QString TForm1::kurzpfad(const QString& pfad)
{
    return canonicalPath(pfad);
}

void TForm1::eingabefeldEChange()
{
    const QString text = eingabefeldE->text();
    const QString endung = endung_von(text);
    if (endung == QLatin1String(".MP3"))
        song_uebernehmen(text);
    const Listenform form = endung.contains(QLatin1String(".PLS"))   ? Listenform::pls
                            : endung.contains(QLatin1String(".M3U")) ? Listenform::m3u
                                                                     : Listenform::keine;
    if (form == Listenform::keine)
        return;
    senderP->show();
    TextFileReader datei;
    int fehler = 0;
    if (!datei.open(text, &fehler))
        throw ioError(fehler, false, text);
    links_leeren();
    linkliste_lesen(datei, form == Listenform::pls, basisname(text));
    fenster_zeigen();
}

// A song: the tree moves to its folder unless that is the temporary folder; then it joins
// the playlist.
void TForm1::song_uebernehmen(const QString& pfad)
{
    const QString temp = kurzpfad(QDir::tempPath());
    const QString ordner = kurzpfad(ordnerteil(pfad));
    if (isFolder(ordner) && ordner != temp)
        baum_pfad_setzen(ordner);
    neuen_song_eintragen(pfad);
}

void TForm1::linkliste_lesen(TextFileReader& datei, bool pls, const QString& basis)
{
    LinkListReader leser(pls, basis);
    bool erster_link = true;
    while (!datei.atEnd()) {
        const LinkListReader::Line zeile = leser.read(fileNameText(datei.readLine()));
        if (zeile.link) {
            link_eintragen(zeile.link->first, zeile.link->second);
            erster_link_spielen(erster_link);
        }
        if (zeile.title && zeile.title->first < sendertitelLB->count())
            sendertitelLB->item(zeile.title->first)->setText(zeile.title->second);
        if (zeile.song)
            neuen_song_eintragen(*zeile.song);
        if (sendertitelLB->count() > 0)
            sendertitelLB->setCurrentRow(0);
    }
}

// The first link of a playlist plays at once, and the window switches to radio mode.
void TForm1::erster_link_spielen(bool& erster_link)
{
    if (!erster_link)
        return;
    erster_link = false;
    sendertitelLB->setCurrentRow(0);
    sendertitelLBClick();
    if (!radiomodus())
        MP3_Radio_umschalten(false);
}

namespace {
// The extension of a path's file name, from its last "." on, in upper case; empty when the
// name has none.
QString upperExtension(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot < path.lastIndexOf(u'/'))
        return {};
    return path.mid(dot).toUpper();
}
}  // namespace

void TForm1::startargument_merken()
{
    shell_->parameter = environment().arguments.value(0);
    shell_->parameter_endung = upperExtension(shell_->parameter);
}

void TForm1::startargument_uebernehmen()
{
    if (!shell_->parameter_endung.isEmpty() && QStringLiteral(".MP3.PLS.M3U").contains(shell_->parameter_endung))
        eingabefeldE->setText(shell_->parameter);
    else if (shell_->radio_beim_start)
        dasRadioBClick();
}
