// Start-up and shut-down of the player.
#include "TForm1.h"

#include "engine.h"
#include "error.h"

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

// Floating point: no exceptions, round to nearest with ties to even.
void setFloatingPointMode()
{
    std::fesetround(FE_TONEAREST);
    fedisableexcept(FE_ALL_EXCEPT);
}
}  // namespace

void TForm1::FormCreate()
{
    // 1. Floating-point mode.
    setFloatingPointMode();
    // 2.
    zweitstart = false;
    radiolaut_schritte = 0;
    baum_pfeiltaste = false;
    // 3.
    SongL->setText(QString());
    traytipp_setzen(QString());
    // 4.
    fenster_links = 50;
    fenster_oben = 50;
    // 5. Files for raw reading are opened read-only; Linux has no sharing modes to set.
    // 6.
    parameter = env.arguments.value(0);
    parameter_endung = upperExtension(parameter);
    // 7. instanztest / aktivieren: done by the program entry before the window is built;
    //    this player opens its hand-off channel.
    instanzkanal_oeffnen();
    // 8.
    FileList1->setColumnWidth(0, 300);
    // 9.
    hotkeys_registrieren();
    // 10.
    guarded([this] { SetMasterMuteValue(false); });
    // 11.
    spielstatus = 1;
    radiomodus = false;
    // 12.
    baum_knoten_merken();
    // 13.
    if ((BASS_GetVersion() >> 16) != 0x0203) {
        presentError(QStringLiteral("An incorrect version of BASS.DLL was loaded"));
        std::_Exit(EXIT_FAILURE);
    }
    // 14.
    if (env.soundOutput) {
        engine_offen = BASS_Init(-1, 44100, 0, this, nullptr);
        if (!engine_offen)
            presentError(QStringLiteral("Error initializing audio"));
    }
    // 15. The slider keeps 20..100; its change event sets lautstaerke when it moves.
    start_lautstaerke = BASS_GetVolume();
    lautstaerke = start_lautstaerke;
    volumeTB->setValue(start_lautstaerke);
    // 16.
    verL->setText(QStringLiteral("MP3  ZK V") + programmversion());
    // 17.
    programm_ordner = env.dataFolder;
    playlist_ordner = programm_ordner;
    // 18. Folder tree path := the file system's root.
    guarded([this] { baum_pfad_setzen(QStringLiteral("/")); });
    // 19.
    setWindowTitle(QStringLiteral("MP3-PLAYER"));
    // 20. A read error is shown and the start-up goes on.
    guarded([this] { lesesender(); });
    // 21.
    leseini();
    // 22.
    move(fenster_links, fenster_oben);
    // 23.
    baum_ebene_merken();
    // 24.
    DropFileTarget1_binden();
    // 25.
    if (!parameter_endung.isEmpty() && QStringLiteral(".MP3.PLS.M3U").contains(parameter_endung))
        eingabefeldE->setText(parameter);
    else if (radio_beim_start)
        dasRadioBClick();
    // 26. Sort the file list by date, then by name.
    dateiliste_sortieren();
}

void TForm1::FormCloseQuery()
{
    // 1. A failure is shown and the shut-down goes on.
    guarded([this] { stumm_schalten(false); });
    // 2.
    trackTimer->stop();
    radioT->stop();
    radio_verbindung_abbrechen();
    // 3.
    BASS_ChannelStop(songkanal);
    BASS_ChannelStop(radiokanal);
    // 4.
    BASS_SetVolume(start_lautstaerke);
    BASS_Stop();
    BASS_Free();
    engine_offen = false;
    // 5.
    hotkeys_freigeben();
}

void TForm1::FormDestroy()
{
    // Runs at the close request, and once more when the window is destroyed.
    if (fenster_endet)
        return;
    fenster_endet = true;
    // Release the drop target.
    if (zweitstart || !einstellungen_gelesen)
        return;
    schreibeini();
}

QString TForm1::programmversion() const
{
    const QStringList teile = QStringLiteral(MP3_VERSION).split(u'.');
    if (teile.size() < 3)
        return {};
    return teile.mid(0, 3).join(u'.');
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    // What the window's destruction would do is done before the window goes: the settings
    // are written and the downloads removed, so that the process may end with the window.
    FormDestroy();
    download_ordner.reset();
    event->accept();
    // 6. The process ends: no further event is handled.
    QCoreApplication::exit(0);
}
