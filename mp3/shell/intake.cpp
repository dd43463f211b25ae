// The argument intake: a text set into eingabefeldE adds a song, or reads a playlist file
// into the playlist and the link lists. A playlist is read beside the window and taken in
// in slices (shell/intake_queue.h): a second start that handed it over has its answer at once.
#include "state/TForm1.h"

#include "error.h"
#include "file_name.h"
#include "log.h"
#include "shell/intake_queue.h"
#include "shell/link_list.h"
#include "shell/second_start.h"
#include "shell/shell_state.h"

#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <memory>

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
    if (endung == QLatin1String(".MP3")) {
        // A song that comes while a playlist is being taken in joins the playlist after it.
        if (einlesen().busy())
            einlesen().queue([this, text] { song_uebernehmen(text); });
        else
            song_uebernehmen(text);
    }
    const Listenform form = endung.contains(QLatin1String(".PLS"))   ? Listenform::pls
                            : endung.contains(QLatin1String(".M3U")) ? Listenform::m3u
                                                                     : Listenform::keine;
    if (form != Listenform::keine)
        linkliste_lesen(text, form == Listenform::pls);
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

// The link lists are emptied once the file opened; a file that does not open leaves them as
// they are. The window comes to the front when the whole file was read.
void TForm1::linkliste_lesen(const QString& datei, bool pls)
{
    struct Lesen {
        LinkListReader leser;
        bool erster_link = true;
    };
    const auto lesen = std::make_shared<Lesen>(Lesen{LinkListReader(pls, basisname(datei))});
    IntakeQueue::Reading reading;
    reading.begin = [this] { senderP->show(); };
    reading.opened = [this] { links_leeren(); };
    reading.line = [this, lesen, datei](const TextLine& zeile) {
        if (zeile.tooLong)
            qCWarning(mp3Shell).noquote() << "playlist" << datei << "holds a line longer than" << kMaxLineBytes
                                          << "bytes, which is skipped";
        else
            linkzeile_lesen(lesen->leser, zeile.bytes, lesen->erster_link);
    };
    reading.done = [this, datei](int fehler, bool) {
        if (fehler != 0)
            throw ioError(fehler, false, datei);
        fenster_zeigen();
    };
    einlesen().read(datei, std::move(reading));
}

void TForm1::linkzeile_lesen(LinkListReader& leser, const QByteArray& bytes, bool& erster_link)
{
    const LinkListReader::Line zeile = leser.read(fileNameText(bytes));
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

IntakeQueue& TForm1::einlesen()
{
    if (!shell_->einlesen)
        shell_->einlesen = new IntakeQueue([this] { return !fenster_endet; }, this);
    return *shell_->einlesen;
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
