// The master mute: the play hot key's double press mutes the system's output, every song
// start and station choice unmutes it.
#include "state/TForm1.h"

#include "error.h"
#include "playback/mute_control.h"

#include <QTimer>
#include <string>

int TForm1::GetMasterMute(int /*mixer: always the default sink*/, MuteControl& control)
{
    if (!control.connected) {
        if (const int r = control.server.open())
            return r;
        control.connected = true;
    }
    return control.server.findDefaultSink(&control.sink);
}

void TForm1::SetMasterMuteValue(bool on)
{
    auto attempt = [this, on] {
        if (!mute_control)
            mute_control = std::make_unique<MuteControl>();
        int r = GetMasterMute(0, *mute_control);
        if (r == 0)
            r = mute_control->server.setSinkMute(mute_control->sink, on);
        if (r != 0)
            mute_control.reset();
        return r;
    };
    // A kept connection may have been lost meanwhile (the server restarted): one new try.
    const bool hadConnection = mute_control != nullptr;
    int r = attempt();
    if (r != 0 && hadConnection)
        r = attempt();
    if (r != 0)
        throw PlayerError(QStringLiteral("SetMasterMuteValue failure, multimedia system error #%1").arg(r));
}

void TForm1::stumm_schalten(bool flag)
{
    if (!stumm)
        SetMasterMuteValue(false);
    else if (flag)
        SetMasterMuteValue(true);
}

void TForm1::mute_timerTimer()
{
    mute_timer->stop();
    PlayBClick();
}
