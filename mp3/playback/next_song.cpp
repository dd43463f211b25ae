// The next song, prepared while a song plays: its stream is opened and decoding ahead, linked
// in the engine to follow the playing song's last sample, with its own levelled volume. When
// the engine reports that the song's end has been heard, the window takes the next song over
// as the position timer's step to the next song would. Every change of the playlist, of the
// selected row and of what plays prepares anew.
#include "state/TForm1.h"

#include "engine.h"
#include "error.h"
#include "file_name.h"
#include "levelling.h"
#include "playback/engine_bridge.h"
#include "playback/playback_state.h"
#include "state/wiring.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QTimer>

int TForm1::naechste_zeile() const
{
    if (radiomodus() || (playback_->spielstatus != Spielstatus::song && playback_->spielstatus != Spielstatus::schluss))
        return -1;
    if (BASS_ChannelIsActive(playback_->songkanal) == BASS_ACTIVE_STOPPED)
        return -1;
    // The step the position timer takes at the song's end: from the selected row to the one
    // below it, while the song last chosen is not the playlist's last.
    const int zeilen = songLB->count();
    const int i = songLB->currentRow();
    if (songindex() >= zeilen - 1 || i < 0 || i >= zeilen - 1)
        return -1;
    const int zeile = i + 1;
    if (!playlist().vollstaendig(zeile) || playlist().laut(zeile) == QLatin1String("x"))
        return -1;
    return zeile;
}

void TForm1::naechsten_planen()
{
    if (!naechster_timer->isActive())
        naechster_timer->start();
}

void TForm1::naechsten_vorbereiten()
{
    naechster_timer->stop();
    const int zeile = naechste_zeile();
    if (zeile < 0) {
        naechsten_freigeben();
        return;
    }
    const QString datei = playlist().pfad(zeile);
    const bool verloren = playback_->naechster_kanal && BASS_ChannelGetLength(playback_->naechster_kanal) == BASS_FAILURE64;
    if (datei != playback_->naechste_datei || verloren) {
        naechsten_freigeben();
        naechsten_oeffnen(datei);
        return;
    }
    // Still opening, or a file that cannot be opened: it is not tried again at every tick, and
    // the song's end passes it over as before.
    if (!playback_->naechster_kanal)
        return;
    const int lautstaerke_danach = levelling::outputVolume(playback_->lautstaerke, strToInt(playlist().laut(zeile)));
    if ((playback_->naechster_nach != playback_->songkanal || playback_->naechste_lautstaerke != lautstaerke_danach) &&
        BASS_ChannelSetNext(playback_->songkanal, playback_->naechster_kanal, lautstaerke_danach)) {
        playback_->naechster_nach = playback_->songkanal;
        playback_->naechste_lautstaerke = lautstaerke_danach;
    }
}

// The file is opened and scanned beside the window's thread (a slow disk would hold the
// window); the stream comes back to naechster_geoeffnet through the bridge.
void TForm1::naechsten_oeffnen(const QString& datei)
{
    playback_->naechste_datei = datei;
    playback_->bridge->openFile(++playback_->naechste_anfrage, fileNameBytes(datei));
}

void TForm1::naechster_geoeffnet(std::uint32_t anfrage, std::uint32_t kanal)
{
    if (anfrage != playback_->naechste_anfrage) {
        // Another file was asked for meanwhile.
        if (kanal)
            BASS_StreamFree(kanal);
        return;
    }
    playback_->naechster_kanal = kanal;
    guarded([this] { naechsten_vorbereiten(); });
}

void TForm1::naechsten_freigeben()
{
    ++playback_->naechste_anfrage;  // a file still being opened is not wanted any more
    if (playback_->naechster_kanal)
        BASS_StreamFree(playback_->naechster_kanal);
    playback_->naechster_kanal = 0;
    playback_->naechste_datei.clear();
    playback_->naechster_nach = 0;
    playback_->naechste_lautstaerke = -1;
}

std::uint32_t TForm1::naechsten_nehmen(const QString& datei)
{
    if (!playback_->naechster_kanal || datei != playback_->naechste_datei)
        return 0;
    const std::uint32_t kanal = playback_->naechster_kanal;
    playback_->naechster_kanal = 0;
    naechsten_freigeben();
    return kanal;
}

bool TForm1::naechsten_uebernehmen()
{
    if (!playback_->naechster_kanal || BASS_ChannelIsActive(playback_->naechster_kanal) != BASS_ACTIVE_PLAYING)
        return false;
    // The song that ended was followed by the prepared one; if the playlist changed in the
    // very moment, the row the timer would step to decides.
    const int zeile = songLB->currentRow() + 1;
    if (zeile < 1 || zeile >= songLB->count() || !playlist().vollstaendig(zeile) ||
        playlist().pfad(zeile) != playback_->naechste_datei) {
        naechsten_freigeben();
        return false;
    }
    songLB->setCurrentRow(zeile);
    songindex_setzen(zeile);
    playback_->lautwert = strToInt(playlist().laut(zeile));
    playback_->songkanal = naechsten_nehmen(playback_->naechste_datei);
    song_starten(zeile);
    trackTimerTimer();  // shows the position, and prepares the song after this one
    // Last, as a song start does it first: a failure is shown, what plays goes on.
    SetMasterMuteValue(false);
    return true;
}

void TForm1::song_zu_ende(std::uint32_t kanal)
{
    if (kanal == playback_->songkanal)
        naechsten_uebernehmen();
}

void TForm1::naechsten_beobachten()
{
    wire(naechster_timer, &QTimer::timeout, this, &TForm1::naechsten_vorbereiten);
    QAbstractItemModel* model = songLB->model();
    auto planen = [this] { naechsten_planen(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, planen);
    connect(model, &QAbstractItemModel::rowsRemoved, this, planen);
    connect(model, &QAbstractItemModel::rowsMoved, this, planen);
    connect(model, &QAbstractItemModel::modelReset, this, planen);
    connect(songLB, &QListWidget::currentRowChanged, this, planen);
}

void TForm1::naechsten_abmelden()
{
    disconnect(songLB->model(), nullptr, this, nullptr);
    disconnect(songLB, nullptr, this, nullptr);
}
