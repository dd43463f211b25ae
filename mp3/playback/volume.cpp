// Volume and loudness levelling: measuring a song when it is added, the output volume from
// the slider and the loudness value, the slider's two-step changes, the radio level follower.
#include "state/TForm1.h"

#include "engine.h"
#include "file_name.h"
#include "levelling.h"
#include "playback/playback_state.h"
#include "textfile.h"

#include <QListWidget>
#include <QSlider>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <array>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::uint32_t kStretchBytes = 100000;    // file bytes per measured stretch
constexpr std::uint32_t kSampleBytes = 50000;      // decoded bytes asked of each stretch
constexpr std::uint32_t kMeasureFlags =
    BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT | BASS_SAMPLE_MONO;
// The part of a stretch that decoding 12,500 samples reads first.
constexpr off_t kStretchHeadBytes = 16 * 1024;

// Asks the kernel to start reading the heads of all four stretches at once, so that the disk
// works on them while the first ones are decoded.
void prefetchStretches(int fd, std::int64_t n)
{
    for (int k = 1; k <= 4; ++k)
        posix_fadvise(fd, off_t(k * n), kStretchHeadBytes, POSIX_FADV_WILLNEED);
}

// The value of the stretch that starts at `offset`, from the samples decoded of it (none when
// it cannot be opened or decoded). `kanal` holds the measuring stream while it exists.
std::int64_t measureStretch(const QByteArray& path, std::int64_t offset, std::uint32_t& kanal)
{
    std::array<float, kSampleBytes / sizeof(float)> samples{};
    kanal = BASS_StreamCreateFile(false, path.constData(), std::uint64_t(offset), kStretchBytes, kMeasureFlags);
    const std::uint32_t bytes = BASS_ChannelGetData(kanal, samples.data(), kSampleBytes);
    const std::size_t count = bytes == BASS_FAILURE32 ? 0 : std::min<std::size_t>(bytes / sizeof(float), samples.size());
    const std::int64_t value = levelling::stretchValue(std::span<const float>(samples.data(), count));
    BASS_StreamFree(kanal);
    kanal = 0;
    return value;
}
}  // namespace

bool TForm1::lauttest(int row)
{
    if (playlist().laut(row) != QLatin1String("x"))
        return true;
    const QString datei = playlist().pfad(row);
    const QByteArray pfad = fileNameBytes(datei);
    const int fd = openRegularFile(datei);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        // The song cannot be measured: it is not added.
        playlist_zeile_entfernen(row);
        return false;
    }
    const std::int64_t n = st.st_size / 5;
    prefetchStretches(fd, n);
    ::close(fd);

    // Stretches 1 and 2 are decoded on a pool thread while this thread decodes 3 and 4; the
    // measurement is complete when both halves are.
    std::promise<std::int64_t> ersteHaelfte;
    std::future<std::int64_t> ersteWerte = ersteHaelfte.get_future();
    QThreadPool::globalInstance()->start([&] {
        std::uint32_t kanal = 0;
        ersteHaelfte.set_value(measureStretch(pfad, n, kanal) + measureStretch(pfad, 2 * n, kanal));
    });
    std::int64_t summe = measureStretch(pfad, 3 * n, playback_->messkanal);
    summe += measureStretch(pfad, 4 * n, playback_->messkanal);
    summe += ersteWerte.get();
    playlist_laut_setzen(row, QString::number(summe / 4));
    return true;
}

void TForm1::lautsetzen() { BASS_SetVolume(levelling::outputVolume(playback_->lautstaerke, playback_->lautwert)); }

void TForm1::volumeTBChange()
{
    playback_->lautstaerke = volumeTB->value();
    if (playback_->spielstatus != Spielstatus::nichts)
        lautsetzen();
    naechsten_planen();  // the next song's volume follows the slider too
}

void TForm1::leisermachen()
{
    if (volumeTB->value() > 2)
        volumeTB->setValue(volumeTB->value() - 2);
}

void TForm1::lautermachen()
{
    if (volumeTB->value() < 99)
        volumeTB->setValue(volumeTB->value() + 2);
}

void TForm1::radioLautTTimer()
{
    const std::uint32_t level = levelling::levelFromWord(BASS_ChannelGetLevel(radiokanal()));
    if (fenster_endet)
        return;
    playback_->radiopegel = levelling::followLevel(playback_->radiopegel, level, playback_->radiolaut_schritte);
    playback_->lautwert = levelling::stationLoudness(playback_->radiopegel);
    lautsetzen();
}

void TForm1::lautstaerke_uebernehmen()
{
    // The slider keeps 20..100; its change event sets lautstaerke when it moves.
    playback_->start_lautstaerke = BASS_GetVolume();
    playback_->lautstaerke = playback_->start_lautstaerke;
    volumeTB->setValue(playback_->start_lautstaerke);
}

void TForm1::radiopegel_verfolgen()
{
    radioLautT->start();
    playback_->radiolaut_schritte = 0;
}
