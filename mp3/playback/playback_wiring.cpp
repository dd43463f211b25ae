// Connects the playback controls' events to their handlers.
#include "state/TForm1.h"

#include "playback/engine_bridge.h"
#include "playback/playback_state.h"
#include "state/accessible_controls.h"
#include "state/event_filter.h"
#include "state/track_slider.h"
#include "state/wiring.h"

#include <QEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <algorithm>

void TForm1::wirePlayback()
{
    playbild_zeigen(QStringLiteral("start"));
    wire(PlayB, &QPushButton::clicked, this, &TForm1::PlayBClick);
    wire(vorB, &QPushButton::clicked, this, &TForm1::vorBClick);
    wire(rueckB, &QPushButton::clicked, this, &TForm1::rueckBClick);
    // The Play button is the window's cancel button: Escape presses it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, PlayB, &QPushButton::click);

    // A mouse button going down and up, wherever on the slider.
    new EventFilter(posTB, [down = underGuard(this, &TForm1::posTBMouseDown),
                            up = underGuard(this, &TForm1::posTBMouseUp)](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            down();
        else if (event->type() == QEvent::MouseButtonRelease)
            up();
        return false;
    });
    if (auto* track = dynamic_cast<TrackSlider*>(posTB)) {
        track->onKeyMove([this] { posTBKeyDown(); }, [this] { posTBKeyUp(); });
        // An arrow key seeks by a hundredth of the song, a Page key by a twentieth.
        track->setKeySteps(10, 50);
    }
    wireEach(&QSlider::valueChanged, this, {{posTB, &TForm1::posTBChange}, {volumeTB, &TForm1::volumeTBChange}});
    wireEach(&QTimer::timeout, this,
             {{trackTimer, &TForm1::trackTimerTimer}, {lauttimer, &TForm1::lauttimerTimer},
              {radioLautT, &TForm1::radioLautTTimer}, {mute_timer, &TForm1::mute_timerTimer}});
    naechsten_beobachten();
    // Shown from the tray or restored from the task bar: what the tick left unpainted.
    new EventFilter(this, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowStateChange)
            fenster_wieder_zu_sehen();
        return false;
    });
    bruecke_abonnieren();

    // The sliders' values are read as the song's time and as percent.
    readValueAs(posTB, [this](int wert) {
        const double dauer = playback_->songdauer;
        if (playback_->spielstatus == Spielstatus::radio || dauer <= 0)
            return QString();
        // In schluss mode the slider spans the song's last 15 seconds.
        const double anfang = playback_->spielstatus == Spielstatus::schluss ? std::max(0.0, dauer - 15) : 0;
        const double zeit = anfang + (dauer - anfang) * wert / 1000;
        return zeit_als_text(zeit) + QStringLiteral(" von ") + zeit_als_text(dauer);
    });
    readValueAs(volumeTB, [](int wert) { return QString::number(wert) + QStringLiteral(" %"); });
}

void TForm1::bruecke_abonnieren()
{
    EngineBridge* bruecke = playback_->bridge.get();
    // A title that a replaced station's stream posted before it was freed is not the new one's.
    connect(bruecke, &EngineBridge::titleChanged, this, [this](std::uint32_t kanal, const QString& titel) {
        if (kanal == radiokanal())
            guarded([&] { radiotitel_anbieten(titel); });
    });
    connect(bruecke, &EngineBridge::songEnded, this, [this](std::uint32_t kanal) { guarded([&] { song_zu_ende(kanal); }); });
    connect(bruecke, &EngineBridge::fileOpened, this,
            [this](std::uint32_t anfrage, std::uint32_t kanal) { naechster_geoeffnet(anfrage, kanal); });
    connect(bruecke, &EngineBridge::stationConnected, this,
            [this](std::uint32_t kanal) { guarded([&] { radio_verbunden(kanal, true); }); });
    connect(bruecke, &EngineBridge::stationFailed, this,
            [this](std::uint32_t kanal, int fehler) { guarded([&] { radio_verbunden(kanal, false, fehler); }); });
    connect(bruecke, &EngineBridge::outputChanged, this,
            [this](bool verbunden) { guarded([&] { tonausgabe_geaendert(verbunden); }); });
}
