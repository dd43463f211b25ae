/*
 * Turns calls and property reads of the D-Bus player interface into operations of the window.
 * Reads are answered from the service's MprisView, which looks at the window and the engine anew
 * for every read. Controls check that view first, then go through the window's own handlers, as if
 * the user had clicked a button or moved a slider. A refresh of the service follows such an
 * operation, so clients hear of the result without waiting for the window's own notice.
 */
#include "shell/mpris_player.h"

#include "shell/mpris_service.h"
#include "shell/mpris_uri.h"
#include "state/TForm1.h"

#include "engine.h"
#include "error.h"

#include <QDBusError>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <limits>

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

template <class F>
void MprisPlayerAdaptor::act(F&& operation)
{
    guarded(std::forward<F>(operation));
    service_->refresh();
}

QString MprisPlayerAdaptor::playbackStatus() const { return service_->view().snapshot().playbackStatus; }

QVariantMap MprisPlayerAdaptor::metadata() const { return mprisMetadata(service_->view().snapshot().track); }

double MprisPlayerAdaptor::volume() const { return service_->view().snapshot().volume; }

void MprisPlayerAdaptor::setVolume(double value)
{
    // Not a number, or no finite one: nothing to go by.
    if (!std::isfinite(value))
        return;
    // The clamp comes before the conversion, so an out-of-range request cannot overflow the int:
    // 1.7 sets the slider to 100, -3 sets it to 0, and 0.456 sets it to 46 and then reads back as
    // 0.46.
    const int slider = static_cast<int>(std::nearbyint(std::clamp(value, 0.0, 1.0) * 100));
    act([&] { service_->form().volumeTB->setValue(slider); });
}

qlonglong MprisPlayerAdaptor::position() const { return service_->view().positionUs(); }

bool MprisPlayerAdaptor::canGoNext() const { return service_->view().snapshot().canGoNext; }

bool MprisPlayerAdaptor::canGoPrevious() const { return service_->view().snapshot().canGoPrevious; }

bool MprisPlayerAdaptor::canPlay() const { return service_->view().canPlay(); }

bool MprisPlayerAdaptor::canPause() const { return service_->view().canPause(); }

bool MprisPlayerAdaptor::canSeek() const { return service_->view().canSeek(); }

void MprisPlayerAdaptor::pressPlay()
{
    act([this] { service_->form().PlayBClick(); });
}

void MprisPlayerAdaptor::PlayPause()
{
    // Pause and Play test the state again for themselves. With a song playing in radio mode this
    // chooses Pause, which then does nothing, because canPause counts just the station there.
    const MprisView& view = service_->view();
    if (view.songPlaying() || view.radioPlaying())
        Pause();
    else
        Play();
}

void MprisPlayerAdaptor::Play()
{
    // The Play button is a toggle, so pressing it while something plays would pause or stop it;
    // hence the early return.
    const MprisView& view = service_->view();
    if (view.songPlaying() || view.radioPlaying() || !canPlay())
        return;
    // The Play button connects the selected station; what played last may have no row there.
    if (view.stationToResume()) {
        act([this] { service_->form().sender_wieder_verbinden(); });
        return;
    }
    pressPlay();
}

void MprisPlayerAdaptor::Pause()
{
    // canPause is true for a paused song too, and a press would resume that one, so something must
    // really be playing.
    const MprisView& view = service_->view();
    if (canPause() && (view.songPlaying() || view.radioPlaying()))
        pressPlay();
}

void MprisPlayerAdaptor::Stop()
{
    MprisView& view = service_->view();
    TForm1& form = service_->form();
    // The Play button stops a station; a song is paused and goes back to its start. In radio
    // mode the button reaches only the station.
    if (view.radioPlaying() || form.radiomodus() || (!view.songPlaying() && !view.songPaused())) {
        // A song that plays on in radio mode is left alone here.
        if (view.radioPlaying())
            pressPlay();
        return;
    }
    if (view.songPlaying())
        pressPlay();
    // The state is read again, since the press above may have changed it. The song is marked
    // stopped once it stands at 0, because songStopped asks for both the mark and that position.
    if (view.songPaused() && BASS_ChannelSetPosition(form.songkanal(), 0)) {
        form.posTB->setValue(0);
        view.noteStopped();
    }
    service_->refresh();
}

void MprisPlayerAdaptor::Next()
{
    act([this] { service_->form().vorBClick(); });
}

void MprisPlayerAdaptor::Previous()
{
    act([this] { service_->form().rueckBClick(); });
}

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    if (!canSeek())
        return;
    // At 10 s an Offset of -15 s gives -5 s, which becomes 0. A sum that overflows is replaced by
    // the limit in the direction of the Offset; moveSong then caps it at the song's end.
    qlonglong target = 0;
    if (__builtin_add_overflow(position(), Offset, &target))
        target = Offset < 0 ? 0 : std::numeric_limits<qlonglong>::max();
    moveSong(std::max<qlonglong>(target, 0));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    // The id must be that of the current track, so a late request meant for the previous song does
    // not move the new one.
    const MprisTrack track = service_->view().snapshot().track;
    if (!canSeek() || TrackId.path() != track.id || Position < 0 || Position > track.lengthUs)
        return;
    moveSong(Position);
}

void MprisPlayerAdaptor::moveSong(std::int64_t positionUs)
{
    // The target is turned into a slider step: 50 s of a 200 s song is a share of 0.25, which is
    // step 250 on a slider that ends at 1000. The song therefore lands on the nearest step, not on
    // the exact microsecond.
    const std::int64_t length = service_->view().snapshot().track.lengthUs;
    if (length <= 0)
        return;
    TForm1& form = service_->form();
    const double share = std::min(1.0, double(positionUs) / double(length));
    const int value = static_cast<int>(std::nearbyint(share * form.posTB->maximum()));
    guarded([&] {
        form.posTBMouseDown();
        // The slider seeks when its value changes; standing there already, seek all the same.
        if (form.posTB->value() == value)
            form.posTBChange();
        else
            form.posTB->setValue(value);
        form.posTBMouseUp();
    });
    // noteSeek comes first: it signals the jump and resets the expected position, so the refresh
    // does not report the same jump again.
    service_->noteSeek();
    service_->refresh();
}

void MprisPlayerAdaptor::OpenUri(const QString& Uri)
{
    // An error reply needs a D-Bus call to answer, so a direct call from within the program just
    // returns.
    const std::optional<QString> path = mprisMediaPath(Uri);
    if (!path) {
        if (service_->calledFromDBus())
            service_->sendErrorReply(QDBusError::InvalidArgs,
                                     QStringLiteral("Only existing local .mp3, .m3u and .pls files can be opened"));
        return;
    }
    act([&] { service_->form().WMCopyData(*path); });
}
