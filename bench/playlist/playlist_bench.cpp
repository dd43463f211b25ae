// Times the playlist's bulk operations on a folder of MP3 files, with the window shown on the
// offscreen platform:
//   playlist_bench add FOLDER    "alle" with levelling off: every file added to the playlist
//   playlist_bench level FOLDER  the same with levelling on, against merely reading the four
//                                100,000-byte stretches of each file that levelling measures
//   playlist_bench list FOLDER   refilling the file list with the folder and drawing it
// Prints one line of "name=value" pairs; times in milliseconds.
#include "state/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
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

double timeAdding(TForm1& form, bool levelling)
{
    form.lautanpassenCB->setChecked(levelling);
    QElapsedTimer clock;
    clock.start();
    form.alle_eintragen(false);
    return msSince(clock);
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
    FormEnvironment env;
    env.programFolder = data.path() + u'/';
    env.dataFolder = env.programFolder;
    env.instanceChannel = QStringLiteral("mp3-bench-%1").arg(getpid());
    env.soundOutput = false;
    TForm1 form(env);
    form.show();
    form.spielstatus = 0;  // a song plays: added songs only join the list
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
        const double ms = timeAdding(form, false);
        std::printf("files=%d songs=%d add_ms=%.1f\n", files, int(form.dateinamenLB.size()), ms);
        return form.dateinamenLB.size() == files ? 0 : 1;
    }
    if (mode == QLatin1String("level")) {
        timeReading(paths);  // the files in the page cache for both
        const double before = timeReading(paths);
        const double ms = timeAdding(form, true);
        const double after = timeReading(paths);
        const double read = (before + after) / 2;
        const bool measured = !form.LautLB.contains(QStringLiteral("x")) && form.LautLB.size() == files;
        std::printf("files=%d songs=%d level_ms=%.1f read_ms=%.1f ratio=%.2f\n", files,
                    int(form.LautLB.size()), ms, read, ms / read);
        return measured ? 0 : 1;
    }
    std::fprintf(stderr, "unknown mode\n");
    return 2;
}
