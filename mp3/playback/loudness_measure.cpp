#include "playback/loudness_measure.h"

#include "engine.h"
#include "file_name.h"
#include "levelling.h"
#include "textfile.h"

#include <QThreadPool>
#include <algorithm>
#include <array>
#include <fcntl.h>
#include <future>
#include <span>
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
// it cannot be opened or decoded).
std::int64_t measureStretch(const QByteArray& path, std::int64_t offset)
{
    std::array<float, kSampleBytes / sizeof(float)> samples{};
    const std::uint32_t kanal = BASS_StreamCreateFile(false, path.constData(), std::uint64_t(offset), kStretchBytes, kMeasureFlags);
    const std::uint32_t bytes = BASS_ChannelGetData(kanal, samples.data(), kSampleBytes);
    const std::size_t count = bytes == BASS_FAILURE32 ? 0 : std::min<std::size_t>(bytes / sizeof(float), samples.size());
    const std::int64_t value = levelling::stretchValue(std::span<const float>(samples.data(), count));
    BASS_StreamFree(kanal);
    return value;
}
}  // namespace

std::optional<std::int64_t> measureLoudness(const QString& path)
{
    const QByteArray pfad = fileNameBytes(path);
    const int fd = openRegularFile(path);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    const std::int64_t n = st.st_size / 5;
    prefetchStretches(fd, n);
    ::close(fd);

    // Stretches 1 and 2 are decoded on a pool thread while this thread decodes 3 and 4; the
    // measurement is complete when both halves are.
    std::promise<std::int64_t> ersteHaelfte;
    std::future<std::int64_t> ersteWerte = ersteHaelfte.get_future();
    QThreadPool::globalInstance()->start(
        [&] { ersteHaelfte.set_value(measureStretch(pfad, n) + measureStretch(pfad, 2 * n)); });
    std::int64_t summe = measureStretch(pfad, 3 * n) + measureStretch(pfad, 4 * n);
    summe += ersteWerte.get();
    return summe / 4;
}
