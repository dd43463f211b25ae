// Times the playlist's bulk operations on a folder of MP3 files, with the window shown on the
// offscreen platform:
//   playlist_bench add FOLDER    "alle" with levelling off: every file added to the playlist
//                                (the slices from the event loop included; with levelling
//                                until every value came back)
//   playlist_bench level FOLDER  the same with levelling on, against merely reading the four
//                                100,000-byte stretches of each file that levelling measures;
//                                once with the files evicted from the page cache before each
//                                timed pass (cold), then with them cached (warm)
//   playlist_bench list FOLDER   refilling the file list with the folder and drawing it
// Prints one line of "name=value" pairs; times in milliseconds.
#include "page_cache.h"
#include "playback/playback_state.h"
#include "shell/intake_queue.h"
#include "shell/shell_state.h"
#include "state/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr qint64 kStretch = 100000;

double msSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// Reads the four stretches of a file that the loudness measurement decodes; returns the bytes read.
qint64 readStretches(const QString& path, std::vector<char>& buffer)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st {};
    fstat(fd, &st);
    const qint64 n = st.st_size / 5;
    qint64 total = 0;
    for (int k = 1; k <= 4; ++k) {
        const ssize_t got = pread(fd, buffer.data(), kStretch, k * n);
        total += got > 0 ? got : 0;
    }
    ::close(fd);
    return total;
}

double timeReading(const QStringList& paths)
{
    std::vector<char> buffer(kStretch);
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    for (const QString& p : paths)
        bytes += readStretches(p, buffer);
    const double ms = msSince(clock);
    return bytes > 0 ? ms : -1;
}

struct Adding {
    double ms = 0;
    double longestTurnMs = 0;  // the longest the window's thread was held at once meanwhile
};

Adding timeAdding(TForm1& form, bool levelling)
{
    form.lautanpassenCB->setChecked(levelling);
    Adding result;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer turn;
    turn.start();
    form.alle_eintragen(false);
    result.longestTurnMs = msSince(turn);
    // The rows come in slices from the event loop, their values from the measuring worker.
    const IntakeQueue* queue = form.shellState().einlesen;
    constexpr qint64 kBoundMs = 300000;
    while (((queue && queue->busy()) || form.playlist().lautwerte().contains(QStringLiteral("x")))
           && clock.elapsed() < kBoundMs) {
        turn.start();
        QApplication::processEvents();
        result.longestTurnMs = std::max(result.longestTurnMs, msSince(turn));
    }
    result.ms = msSince(clock);
    return result;
}

void emptyPlaylist(TForm1& form)
{
    form.playlist_listen_leeren();
}

// Every song of the folder in the playlist with a measured value.
bool allMeasured(const TForm1& form, int files)
{
    return form.playlist().lautwerte().size() == files && !form.playlist().lautwerte().contains(QStringLiteral("x"));
}

struct Comparison {
    double levelMs = 0;
    double longestTurnMs = 0;
    double readMs = 0;  // mean of the reading before and after levelling
    bool measured = false;
};

// Reading, levelling every song, reading again; `prepare` runs before each timed pass.
Comparison compare(TForm1& form, const QStringList& paths, const std::function<void()>& prepare)
{
    Comparison result;
    emptyPlaylist(form);
    prepare();
    const double before = timeReading(paths);
    prepare();
    const Adding adding = timeAdding(form, true);
    result.levelMs = adding.ms;
    result.longestTurnMs = adding.longestTurnMs;
    result.measured = allMeasured(form, int(paths.size()));
    prepare();
    const double after = timeReading(paths);
    result.readMs = before < 0 || after < 0 ? -1 : (before + after) / 2;
    return result;
}

int level(TForm1& form, const QStringList& paths)
{
    std::uint64_t residentMax = 0;
    bool evicted = true;
    const Comparison cold = compare(form, paths, [&] {
        evicted = pagecache::evict(paths) && evicted;
        residentMax = std::max(residentMax, pagecache::residentBytes(paths));
    });
    timeReading(paths);  // the stretches in the page cache
    const Comparison warm = compare(form, paths, [] {});
    const QString value = form.playlist().lautwerte().isEmpty() ? QStringLiteral("-") : form.playlist().lautwerte().first();
    std::printf("files=%d value=%s cold: level_ms=%.1f read_ms=%.1f ratio=%.2f resident_kb=%llu longest_turn_ms=%.1f"
                " | warm: level_ms=%.1f read_ms=%.1f ratio=%.2f longest_turn_ms=%.1f\n",
                int(paths.size()), qPrintable(value), cold.levelMs, cold.readMs, cold.levelMs / cold.readMs,
                static_cast<unsigned long long>(residentMax / 1024), cold.longestTurnMs, warm.levelMs, warm.readMs,
                warm.levelMs / warm.readMs, warm.longestTurnMs);
    const bool ok = evicted && cold.measured && warm.measured && cold.readMs > 0 && warm.readMs > 0;
    return ok ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: playlist_bench add|level|list FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);

    QTemporaryDir data;
    FormEnvironment env = FormEnvironment::inFolder(data.path() + u'/', QStringLiteral("mp3-bench-%1").arg(getpid()));
    env.soundOutput = false;
    TForm1 form(env);
    form.show();
    form.playbackState().spielstatus = Spielstatus::song;  // a song plays: added songs only join the list
    QApplication::processEvents();

    if (mode == QLatin1String("list")) {
        QElapsedTimer clock;
        clock.start();
        form.FileList1->setDirectory(folder);
        form.FileList1->viewport()->repaint();
        const double ms = msSince(clock);
        std::printf("files=%d list_ms=%.1f\n", form.FileList1->count(), ms);
        return form.FileList1->count() > 0 ? 0 : 1;
    }

    form.baum_pfad_setzen(folder);
    const int files = form.FileList1->count();
    QStringList paths;
    for (int i = 0; i < files; ++i)
        paths.append(folder + u'/' + form.FileList1->name(i));

    if (mode == QLatin1String("add")) {
        const Adding adding = timeAdding(form, false);
        std::printf("files=%d songs=%d add_ms=%.1f longest_turn_ms=%.1f\n", files, int(form.playlist().pfade().size()),
                    adding.ms, adding.longestTurnMs);
        return form.playlist().pfade().size() == files ? 0 : 1;
    }
    if (mode == QLatin1String("level"))
        return level(form, paths);
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
