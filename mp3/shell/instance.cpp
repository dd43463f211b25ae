// The running player's side of the single instance: later starts find it on its hand-off
// channel, and their argument reaches the intake.
#include "state/TForm1.h"

#include "error.h"
#include "shell/instance_lock.h"
#include "shell/instance_server.h"
#include "shell/shell_state.h"

#include <QLineEdit>

void TForm1::instanzkanal_oeffnen()
{
    shell_->instanzkanal = new InstanceServer([this](const QString& text) { guarded([&] { WMCopyData(text); }); }, this);
    shell_->instanzkanal->listen(env.instanceChannel);
    // Starts that wait for the lock now find this player (or, when listening failed, one of
    // them becomes the player).
    InstanceLock::release(env.instanceLock);
    env.instanceLock = -1;
}

void TForm1::WMCopyData(const QString& text)
{
    if (isVisible()) {
        raise();
        activateWindow();
    }
    eingabefeldE->setText(text);
}
