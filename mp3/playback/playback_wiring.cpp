// Connects the playback controls' events to their handlers.
#include "state/TForm1.h"

#include "error.h"
#include "state/track_slider.h"

#include <QEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <functional>

namespace {
// Reports a control's left mouse button going down and up, wherever on the control.
class MouseButtonRelay : public QObject {
public:
    MouseButtonRelay(QObject* parent, std::function<void()> down, std::function<void()> up)
        : QObject(parent), down_(std::move(down)), up_(std::move(up)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            down_();
        else if (event->type() == QEvent::MouseButtonRelease)
            up_();
        return false;
    }

private:
    std::function<void()> down_;
    std::function<void()> up_;
};
}  // namespace

void TForm1::wirePlayback()
{
    playbild_zeigen(QStringLiteral("start"));
    connect(PlayB, &QPushButton::clicked, this, [this] { guarded([this] { PlayBClick(); }); });
    connect(vorB, &QPushButton::clicked, this, [this] { guarded([this] { vorBClick(); }); });
    connect(rueckB, &QPushButton::clicked, this, [this] { guarded([this] { rueckBClick(); }); });
    // The Play button is the window's cancel button: Escape presses it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, PlayB, &QPushButton::click);

    posTB->installEventFilter(new MouseButtonRelay(
        posTB, [this] { guarded([this] { posTBMouseDown(); }); }, [this] { guarded([this] { posTBMouseUp(); }); }));
    if (auto* track = dynamic_cast<TrackSlider*>(posTB))
        track->onKeyMove([this] { posTBKeyDown(); }, [this] { posTBKeyUp(); });
    connect(posTB, &QSlider::valueChanged, this, [this] { guarded([this] { posTBChange(); }); });
    connect(volumeTB, &QSlider::valueChanged, this, [this] { guarded([this] { volumeTBChange(); }); });

    connect(trackTimer, &QTimer::timeout, this, [this] { guarded([this] { trackTimerTimer(); }); });
    connect(lauttimer, &QTimer::timeout, this, [this] { guarded([this] { lauttimerTimer(); }); });
    connect(radioLautT, &QTimer::timeout, this, [this] { guarded([this] { radioLautTTimer(); }); });
    connect(mute_timer, &QTimer::timeout, this, [this] { guarded([this] { mute_timerTimer(); }); });
    naechsten_beobachten();
}
