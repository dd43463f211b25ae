// Connects a station again and again through the player's own path (a click on the station
// list: radiosenderLBClick) and measures the time until the stream plays; between those runs
// it times curl receiving the same number of bytes from the same address (curl's own
// time_total, so process start-up counts on neither side). Prints both medians and the ratio.
//   bench_station_connect URL BYTES RUNS
#include "engine.h"
#include "state/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Seconds curl needs to receive `bytes` bytes of the stream, or -1.
double curlSeconds(const QString& url, long bytes)
{
    QProcess p;
    const QString command = QStringLiteral("curl -s -H 'Icy-MetaData: 1' -w '%{stderr}%{time_total}' '%1' | head -c %2 >/dev/null")
                                .arg(url)
                                .arg(bytes);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    if (!p.waitForFinished(20000))
        return -1;
    bool ok = false;
    const double s = QString::fromLatin1(p.readAllStandardError()).trimmed().toDouble(&ok);
    return ok ? s : -1;
}

// Seconds from the click on the station until it plays, or -1.
double playerSeconds(TForm1& form)
{
    QElapsedTimer clock;
    clock.start();
    form.radiosenderLBClick();
    while (BASS_ChannelIsActive(form.radiokanal()) != BASS_ACTIVE_PLAYING) {
        if (clock.elapsed() > 20000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double s = clock.nsecsElapsed() / 1e9;
    form.radioT->stop();
    BASS_ChannelStop(form.radiokanal());
    return s;
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s URL BYTES RUNS\n", argv[0]);
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[1]);
    const long bytes = std::atol(argv[2]);
    const int runs = std::atoi(argv[3]);

    QTemporaryDir dir;
    const FormEnvironment env = FormEnvironment::inFolder(
        dir.path() + u'/', QStringLiteral("mp3-bench-") + QUuid::createUuid().toString(QUuid::Id128));
    TForm1 form(env);
    form.FormCreate();
    form.volumeTB->setValue(20);
    form.sender_anhaengen("Bench", url.toUtf8());
    form.radiosenderLB->setCurrentRow(0);

    std::vector<double> player, reference;
    for (int i = 0; i < runs + 2; ++i) {  // the first two warm up
        const double c = curlSeconds(url, bytes);
        const double p = playerSeconds(form);
        if (c < 0 || p < 0) {
            std::fprintf(stderr, "run %d failed (curl %.3f, player %.3f)\n", i, c, p);
            return 1;
        }
        if (i >= 2) {
            reference.push_back(c);
            player.push_back(p);
        }
    }
    form.FormCloseQuery();
    const double r = median(reference), p = median(player);
    std::printf("curl receiving %ld bytes: median %.1f ms; player click to playing: median %.1f ms; "
                "ratio %.2f (target <= 1.2); %d runs\n", bytes, r * 1000, p * 1000, p / r, runs);
    return 0;
}
