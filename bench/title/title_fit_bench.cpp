// Fits a long radio title to the title line N times, with the player's window font, either
// by halving (the player's way) or by cutting one character per measurement (the reference),
// or not at all (the process alone). bench.sh times the three processes.
// usage: title_fit_bench halving|stepwise|none LENGTH COUNT
#include "playback/title_fit.h"
#include "stepwise_cut.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont font = app.font();
    font.setPixelSize(11);
    const QFontMetrics fm(font);
    const int limit = 512;
    const QString mode = QString::fromLatin1(argv[1]);
    const int length = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);
    qsizetype kept = 0;
    for (int i = 0; i < count; ++i) {
        // A new title each time, as from a station.
        QString title;
        while (title.size() < length)
            title += QStringLiteral("Title %1 word ").arg(i);
        title.truncate(length);
        if (mode == QLatin1String("halving"))
            kept += fitKeepingStart(title, limit, [&fm](const QString& t) { return fm.horizontalAdvance(t); }).size();
        else if (mode == QLatin1String("stepwise"))
            kept += stepwiseCut(title, limit, [&fm](const QString& t) { return fm.horizontalAdvance(t); }, cutFromEnd).size();
    }
    std::printf("%lld\n", static_cast<long long>(kept));
    return 0;
}
