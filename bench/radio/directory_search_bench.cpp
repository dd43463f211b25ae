// From Enter in the station directory's search field to the results painted in its table,
// against curl fetching the same answer from the same server (curl's own time_total, so
// process start-up counts on neither side). Prints both medians and the ratio.
//   bench_directory_search ROOT RUNS   (ROOT: the stand-in's address; needs an X server)
#include "radio/directory_dialog.h"
#include "state/TForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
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

double curlSeconds(const QString& url)
{
    QProcess p;
    p.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                     QStringLiteral("-w"), QStringLiteral("%{time_total}"), url});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const double s = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? s : -1;
}

// Counts the paints of the results' viewport that show rows.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QTableWidget* table) : table_(table) { table->viewport()->installEventFilter(this); }
    int paintsWithRows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && table_->rowCount() > 0)
            ++paintsWithRows;
        return false;
    }

private:
    QTableWidget* table_;
};

// Seconds from Enter to the first paint of the results, or -1.
double playerSeconds(DirectoryDialog& dialog, PaintWatch& watch)
{
    dialog.ergebnisse->setRowCount(0);
    QCoreApplication::processEvents();
    watch.paintsWithRows = 0;
    QElapsedTimer clock;
    clock.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.sucheE, &press);
    QCoreApplication::sendEvent(dialog.sucheE, &release);
    while (watch.paintsWithRows == 0) {
        if (clock.elapsed() > 20000)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return clock.nsecsElapsed() / 1e9;
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROOT RUNS\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int runs = std::atoi(argv[2]);
    QTemporaryDir dir;
    FormEnvironment env = FormEnvironment::inFolder(dir.path() + u'/', QStringLiteral("mp3-bench-") + QUuid::createUuid().toString(QUuid::Id128));
    env.stationDirectoryUrl = root;
    env.soundOutput = false;
    TForm1 form(env);
    form.show();
    form.senderverzeichnis_oeffnen();
    DirectoryDialog& dialog = *form.senderverzeichnisD;
    dialog.landCB->setCurrentIndex(dialog.landCB->findData(QString()));
    dialog.sucheE->setText(QStringLiteral("Welle"));
    PaintWatch watch(dialog.ergebnisse);
    const QString url = root + QStringLiteral("/json/stations/search?name=Welle&order=votes&reverse=true&hidebroken=true&limit=100&offset=0");

    std::vector<double> player, reference;
    for (int i = 0; i < runs + 2; ++i) {  // the first two warm up
        const double c = curlSeconds(url);
        const double p = playerSeconds(dialog, watch);
        if (c < 0 || p < 0) {
            std::fprintf(stderr, "run %d failed (curl %.4f, player %.4f)\n", i, c, p);
            return 1;
        }
        if (i >= 2) {
            reference.push_back(c);
            player.push_back(p);
        }
    }
    const double r = median(reference), p = median(player);
    std::printf("curl fetching the answer: median %.2f ms; Enter to results painted: median %.2f ms; "
                "ratio %.2f; goal: at most 1.2 x curl + 16.7 ms = %.2f ms; %d runs\n",
                r * 1000, p * 1000, p / r, (1.2 * r + 1 / 60.0) * 1000, runs);
    return 0;
}
