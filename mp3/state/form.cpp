// Construction of the window and its hand-over to the subsystems; the window's own painting:
// the three-dimensional double border and the program icon.
#include "TForm1.h"

#include "engine_start.h"
#include "pictures.h"
#include "playback/playback_state.h"
#include "playlist/playlist_state.h"
#include "radio/radio_state.h"
#include "serial_worker.h"
#include "shell/shell_state.h"

#include <QPainter>

TForm1::TForm1(FormEnvironment environment, QWidget* parent)
    : QWidget(parent),
      env(std::move(environment)),
      playback_(std::make_unique<PlaybackState>()),
      playlist_(std::make_unique<PlaylistState>()),
      radio_(std::make_unique<RadioState>()),
      shell_(std::make_unique<ShellState>())
{
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedSize(kClientWidth + 2 * kFrame, kClientHeight + 2 * kFrame);
    // Controls made after this take the window's font at once and lay out only with it.
    grundaussehen_setzen();
    createControls();
    playlist_->zeilen.anzeigen_in(songLB);
    aussehen_setzen();
    wirePlayback();
    wirePlaylist();
    wireRadio();
    wireShell();
    namen_setzen();
    tastatur_einrichten();
}

TForm1::~TForm1()
{
    // The playlist empties itself as it is destroyed, after this part of the window is gone:
    // its signals must not reach it any more.
    naechsten_abmelden();
    // The focus leaves while the form is whole: its focus-out handlers must not run on a
    // widget that is half destroyed.
    if (QWidget* fokus = focusWidget())
        fokus->clearFocus();
    wiedergabe_helfer_beenden();  // no late result may reach a window that is gone
    FormDestroy();
    // A window destroyed without a close request still releases the engine it set up.
    if (engine_ist_offen) {
        engine_start().release();
        engine_ist_offen = false;
    }
}

namespace {
// One ring of the border: light on the top and left, dark on the bottom and right.
void drawEdge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
}  // namespace

void TForm1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor light(227, 227, 227), white(255, 255, 255), shadow(160, 160, 160), dark(105, 105, 105);
    QRect r = rect();
    // Raised window edge outside, sunken client edge inside.
    drawEdge(p, r, light, dark);
    drawEdge(p, r.adjusted(1, 1, -1, -1), white, shadow);
    drawEdge(p, r.adjusted(2, 2, -2, -2), shadow, white);
    drawEdge(p, r.adjusted(3, 3, -3, -3), dark, light);
    p.drawPixmap(kFrame + 3, kFrame + 3, bild(QStringLiteral("mp3")));
}
