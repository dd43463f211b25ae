// The master mute: the play hot key's double press mutes the system's output, every song
// start and station choice unmutes it.
#include "state/TForm1.h"

#include "error.h"
#include "master_mute.h"

#include <QTimer>
#include <string>

struct TForm1::MuteControl {
    mastermute::Session server;  // connection to the sound server
    std::string sink;            // its default sink
};

int TForm1::GetMasterMute(int /*mixer: always the default sink*/, MuteControl& control)
{
    if (const int r = control.server.open())
        return r;
    return control.server.findDefaultSink(&control.sink);
}

void TForm1::SetMasterMuteValue(bool on)
{
    MuteControl control;
    int r = GetMasterMute(0, control);
    if (r == 0)
        r = control.server.setSinkMute(control.sink, on);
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
