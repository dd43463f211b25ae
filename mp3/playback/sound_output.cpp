// The sound server lost and back: the engine notices it and connects again by itself; the
// window says so in the title line, lets a station's connection go meanwhile and connects it
// anew once the server is back. A song holds where it was cut and goes on from there.
#include "state/TForm1.h"

#include "engine.h"
#include "error.h"
#include "playback/engine_bridge.h"
#include "playback/playback_state.h"

#include <QLabel>

namespace {
const QString kGetrennt = QStringLiteral("Tonausgabe getrennt – verbinde..");
}  // namespace

bool TForm1::tonausgabe_fehlt() const { return playback_->tonausgabe_getrennt; }

void TForm1::tonausgabe_beobachten() { playback_->bridge->watchOutput(); }

void TForm1::tonausgabe_geaendert(bool verbunden)
{
    if (verbunden == !playback_->tonausgabe_getrennt)
        return;
    playback_->tonausgabe_getrennt = !verbunden;
    if (!verbunden) {
        playback_->zeile_vor_trennung = SongL->text();
        SongL->setText(kGetrennt);
        traytipp_setzen(kGetrennt);
        radio_loslassen();
        return;
    }
    // What was shown comes back unless something else was shown meanwhile.
    if (SongL->text() == kGetrennt) {
        SongL->setText(playback_->zeile_vor_trennung);
        traytipp_setzen(playback_->zeile_vor_trennung);
    }
    radio_wieder_verbinden();
}
