/*
 * Answers the desktop's questions about the player with fixed texts and passes its two window
 * commands on to the form. Both commands run the form's operation inside guarded(); raising is
 * followed by a refresh, quitting is put off to the event loop.
 */
#include "shell/mpris_root.h"

#include "shell/mpris_service.h"
#include "state/TForm1.h"

#include "error.h"

#include <QTimer>

MprisRootAdaptor::MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRootAdaptor::identity() const { return QStringLiteral("MP3-PLAYER"); }

QString MprisRootAdaptor::desktopEntry() const { return QStringLiteral("mp3"); }

QStringList MprisRootAdaptor::supportedUriSchemes() const { return {QStringLiteral("file")}; }

QStringList MprisRootAdaptor::supportedMimeTypes() const
{
    return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-mpegurl"), QStringLiteral("audio/mpegurl"),
            QStringLiteral("audio/x-scpls")};
}

void MprisRootAdaptor::Raise()
{
    guarded([this] { service_->form().fenster_zeigen(); });
    service_->refresh();
}

void MprisRootAdaptor::Quit()
{
    // The form, not this adaptor, is the timer's context and the captured pointer, so the deferred
    // step needs nothing of the adaptor and is dropped if the form goes first.
    TForm1* form = &service_->form();
    QTimer::singleShot(0, form, [form] { guarded([form] { form->exitBClick(); }); });
}
