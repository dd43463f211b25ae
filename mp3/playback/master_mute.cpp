// The master mute: the play hot key's double press mutes the system's output, every song
// start and station choice unmutes it. The sound server is asked on a thread of its own.
#include "state/TForm1.h"

#include "error.h"
#include "playback/mute_control.h"

#include "playback/playback_state.h"
#include "serial_worker.h"

#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

int TForm1::GetMasterMute(int /*mixer: always the default sink*/, MuteControl& control)
{
    if (!control.connected) {
        if (const int r = control.server.open())
            return r;
        control.connected = true;
    }
    return control.server.findDefaultSink(&control.sink);
}

int TForm1::mute_schalten(bool on)
{
    auto attempt = [this, on] {
        if (!playback_->mute_control)
            playback_->mute_control = std::make_unique<MuteControl>();
        int r = GetMasterMute(0, *playback_->mute_control);
        if (r == 0)
            r = playback_->mute_control->server.setSinkMute(playback_->mute_control->sink, on);
        if (r != 0)
            playback_->mute_control.reset();
        return r;
    };
    // A kept connection may have been lost meanwhile (the server restarted): one new try.
    const bool hadConnection = playback_->mute_control != nullptr;
    int r = attempt();
    if (r != 0 && hadConnection)
        r = attempt();
    return r;
}

namespace {
constexpr auto kAnswerWait = std::chrono::milliseconds(200);

QString muteFailure(int r) { return QStringLiteral("SetMasterMuteValue failure, multimedia system error #%1").arg(r); }
}  // namespace

void TForm1::SetMasterMuteValue(bool on) { mute_antwort_nehmen(mute_anfragen(on)); }

std::shared_ptr<MuteAnswer> TForm1::mute_anfragen(bool on)
{
    // Without a sound server there is no output to mute or unmute; a server that comes back
    // brings its own state.
    if (playback_->tonausgabe_getrennt)
        return nullptr;
    // The sound server's calls run on their own thread, in order; the window waits for the
    // answer only a moment. A failure that comes later is shown on its own.
    if (!playback_->mute_thread)
        playback_->mute_thread = std::make_unique<SerialWorker>();
    auto answer = std::make_shared<MuteAnswer>();
    playback_->mute_thread->post([this, on, answer] {
        const int r = mute_schalten(on);
        std::lock_guard lock(answer->mutex);
        answer->result = r;
        answer->done.notify_all();
        if (answer->abandoned && r != 0)
            QMetaObject::invokeMethod(this, [r] { presentError(muteFailure(r)); }, Qt::QueuedConnection);
    });
    return answer;
}

void TForm1::mute_antwort_nehmen(const std::shared_ptr<MuteAnswer>& answer)
{
    if (!answer)
        return;
    std::unique_lock lock(answer->mutex);
    if (!answer->done.wait_for(lock, kAnswerWait, [&] { return answer->result.has_value(); })) {
        answer->abandoned = true;
        return;
    }
    if (*answer->result != 0)
        throw PlayerError(muteFailure(*answer->result));
}

void TForm1::start_entstummung_anfragen() { playback_->start_entstummung = mute_anfragen(false); }

void TForm1::start_entstummung_nehmen() { mute_antwort_nehmen(std::exchange(playback_->start_entstummung, nullptr)); }

void TForm1::stumm_schalten(bool flag)
{
    if (!playback_->stumm)
        SetMasterMuteValue(false);
    else if (flag)
        SetMasterMuteValue(true);
}

void TForm1::mute_timerTimer()
{
    mute_timer->stop();
    PlayBClick();
}

void TForm1::playtaste_gedrueckt()
{
    if (mute_timer->isActive()) {
        playback_->stumm = true;
    } else {
        mute_timer->start();
        playback_->stumm = false;
    }
}
