// Start-up and shut-down of the player.
#include "TForm1.h"

#include "engine.h"
#include "engine_start.h"
#include "error.h"
#include "stale_temporaries.h"
#include "log_text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>
#include <cfenv>
#include <cstdlib>
#include <utility>

namespace {
// Floating point: no exceptions, round to nearest with ties to even.
void setFloatingPointMode()
{
    std::fesetround(FE_TONEAREST);
    fedisableexcept(FE_ALL_EXCEPT);
}
}  // namespace

void TForm1::FormCreate()
{
    setFloatingPointMode();
    // The sound server answers the unmute while the steps before it run.
    start_entstummung_anfragen();
    SongL->setText(QString());
    traytipp_setzen(QString());
    // Linux has no sharing modes to set for files read raw; they are opened read-only.
    startargument_merken();
    // Later starts hand their arguments over to this player through its channel.
    instanzkanal_oeffnen();
    FileList1->setColumnWidth(0, 300);
    hotkeys_registrieren();
    guarded([this] { start_entstummung_nehmen(); });
    baum_knoten_merken();
    if ((BASS_GetVersion() >> 16) != 0x0203) {
        presentError(QStringLiteral("An incorrect version of BASS.DLL was loaded"));
        std::_Exit(EXIT_FAILURE);
    }
    if (env.soundOutput) {
        tonausgabe_beobachten();
        // Without a server the engine waits for one: what is played then sounds once it is there.
        engine_ist_offen = true;
        tonausgabe_starten();
    }
    lautstaerke_uebernehmen();
    verL->setText(QStringLiteral("MP3  ZK V") + programmversion());
    programm_ordner = env.dataFolder;
    // What a write cut off by a kill left beside the settings goes.
    removeStaleTemporaries(programm_ordner);
    playlist_ordner_setzen(programm_ordner);
    guarded([this] { baum_pfad_setzen(QStringLiteral("/")); });
    setWindowTitle(QStringLiteral("MP3-PLAYER"));
    // A station list that cannot be read is reported and the start goes on.
    guarded([this] { lesesender(); });
    leseini();
    fenster_platzieren();
    baum_ebene_merken();
    DropFileTarget1_binden();
    startargument_uebernehmen();
    // The file list sorted by date, then by name.
    dateiliste_sortieren();
}

void TForm1::nach_erstem_bild() { trayicon(); }

EngineStart& TForm1::engine_start()
{
    if (!env.engineStart)
        env.engineStart = std::make_shared<EngineStart>();
    return *env.engineStart;
}

void TForm1::tonausgabe_starten()
{
    EngineStart& start = engine_start();
    start.run();
    tonausgabe_start_offen = true;
    connect(&start, &EngineStart::finished, this, &TForm1::tonausgabe_gestartet, Qt::QueuedConnection);
    // Mostly it has answered by now (it began as the program started); a server that takes
    // the connection and does not answer is not waited for.
    if (const auto result = start.result())
        tonausgabe_gestartet(result->ok, result->fehler);
}

void TForm1::tonausgabe_gestartet(bool ok, int fehler)
{
    // Reported once; not by a window that has let the engine go meanwhile.
    if (!std::exchange(tonausgabe_start_offen, false) || ok || !engine_ist_offen)
        return;
    tonausgabe_geaendert(false);
    presentError(QStringLiteral("Error initializing audio"), QString::fromStdString(errorDescription(fehler)));
}

void TForm1::FormCloseQuery()
{
    // A failure is shown and the shut-down goes on.
    guarded([this] { stumm_schalten(false); });
    trackTimer->stop();
    radioT->stop();
    // Before the engine goes: no news of it reaches the window any more, a next song still
    // being opened is dropped, and the window's streams are freed.
    wiedergabe_loslassen();
    BASS_ChannelStop(songkanal());
    BASS_ChannelStop(radiokanal());
    // The output volume found at start is given back.
    BASS_SetVolume(start_lautstaerke());
    BASS_Stop();
    // Freed beside the window's thread, after a start that may still wait for the server.
    engine_start().release();
    engine_ist_offen = false;
    hotkeys_freigeben();
}

void TForm1::FormDestroy()
{
    // Runs at the close request, and once more when the window is destroyed.
    if (fenster_endet)
        return;
    fenster_endet = true;
    ini_beim_ende_schreiben();
}

QString TForm1::programmversion() const
{
    const QStringList teile = QStringLiteral(MP3_VERSION).split(u'.');
    if (teile.size() < 3)
        return {};
    return teile.mid(0, 3).join(u'.');
}

void TForm1::ende_ohne_rueckfrage()
{
    if (fenster_endet)
        return;
    ErrorsToStandardError niemand_fragen;
    FormCloseQuery();
    FormDestroy();
    downloads_entfernen();
}

void TForm1::sitzung_beenden()
{
    ende_ohne_rueckfrage();
    QCoreApplication::exit(0);
}

void TForm1::einstellungen_sichern()
{
    if (fenster_endet)
        return;
    ErrorsToStandardError niemand_fragen;
    ini_beim_ende_schreiben();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    // What the window's destruction would do is done before the window goes: the settings
    // are written and the downloads removed, so that the process may end with the window.
    FormDestroy();
    downloads_entfernen();
    event->accept();
    // The process ends: no further event is handled.
    QCoreApplication::exit(0);
}
