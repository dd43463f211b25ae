// Volume and loudness levelling: measuring a song when it is added, the output volume from
// the slider and the loudness value, the slider's two-step changes, the radio level follower.
#include "state/TForm1.h"

#include "engine.h"
#include "levelling.h"

#include <QFile>
#include <QListWidget>
#include <QSlider>
#include <algorithm>
#include <array>

namespace {
constexpr std::uint32_t kStretchBytes = 100000;    // file bytes per measured stretch
constexpr std::uint32_t kSampleBytes = 50000;      // decoded bytes asked of each stretch
constexpr std::uint32_t kMeasureFlags =
    BASS_STREAM_DECODE | BASS_STREAM_AUTOFREE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT | BASS_SAMPLE_MONO;
}  // namespace

bool TForm1::lauttest(int row)
{
    if (row < 0 || row >= LautLB.size() || row >= dateinamenLB.size() || LautLB.at(row) != QLatin1String("x"))
        return true;
    const QString datei = dateinamenLB.at(row);
    QFile file(datei);
    if (!file.open(QIODevice::ReadOnly)) {
        // The song cannot be measured: it is not added.
        delete songLB->takeItem(row);
        dateinamenLB.removeAt(row);
        LautLB.removeAt(row);
        return false;
    }
    const std::int64_t n = file.size() / 5;
    file.close();

    const QByteArray pfad = datei.toUtf8();
    std::array<float, kSampleBytes / sizeof(float)> samples{};
    std::int64_t summe = 0;
    for (int k = 1; k <= 4; ++k) {
        messkanal = BASS_StreamCreateFile(false, pfad.constData(), std::uint64_t(k * n), kStretchBytes, kMeasureFlags);
        const std::uint32_t bytes = BASS_ChannelGetData(messkanal, samples.data(), kSampleBytes);
        const std::size_t count = bytes == 0xFFFFFFFFu ? 0 : std::min<std::size_t>(bytes / sizeof(float), samples.size());
        summe += levelling::stretchValue(std::span<const float>(samples.data(), count));
        BASS_StreamFree(messkanal);
        messkanal = 0;
    }
    LautLB[row] = QString::number(summe / 4);
    return true;
}

void TForm1::lautsetzen() { BASS_SetVolume(levelling::outputVolume(lautstaerke, lautwert)); }

void TForm1::volumeTBChange()
{
    lautstaerke = volumeTB->value();
    if (spielstatus != 1)
        lautsetzen();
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
    const std::uint32_t level = levelling::levelFromWord(BASS_ChannelGetLevel(radiokanal));
    if (fenster_endet)
        return;
    radiopegel = levelling::followLevel(radiopegel, level, radiolaut_schritte);
    lautwert = levelling::stationLoudness(radiopegel);
    lautsetzen();
}
