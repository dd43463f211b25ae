// The title line on the window: cutting texts to the label, the radio line, the hand-off of
// the engine's title notification to the window thread.
#include "form_fixture.h"
#include "playback/engine_bridge.h"
#include "playback/title_fit.h"
#include "stepwise_cut.h"
#include "wait.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QSystemTrayIcon>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
class TitleLine : public ::testing::Test {
protected:
    TForm1& form() { return f.form(); }
    int width(const QString& text) { return QFontMetrics(form().font()).horizontalAdvance(text); }
    static constexpr int kLimit = 512;  // 0.8 of the title label's 641 pixels
    FormFixture f;
};

QString longText(const QString& start, int words)
{
    QString t = start;
    for (int i = 0; i < words; ++i)
        t += QStringLiteral(" word%1").arg(i);
    return t;
}
}  // namespace

TEST_F(TitleLine, LimitIsFourFifthsOfTheTitleLabel)
{
    EXPECT_EQ(form().SongL->width(), 641);
    EXPECT_EQ(form().font().pixelSize(), 11);
}

TEST_F(TitleLine, RechtsbKeepsTheEndAndStopsAtTheFirstTextBelowTheLimit)
{
    for (int words : {60, 75, 200}) {
        const QString text = longText(QStringLiteral("Start"), words) + QStringLiteral(" [03:45]");
        const QString cut = form().rechtsb(text);
        ASSERT_TRUE(cut.startsWith(QStringLiteral(" ..")));
        const qsizetype kept = cut.size() - 3;
        EXPECT_EQ(cut.mid(3), text.right(kept));
        EXPECT_LT(width(cut), kLimit);
        // One step less: one more character of the text kept.
        const QString before = kept + 4 == text.size() ? text : QStringLiteral(" ..") + text.right(kept + 1);
        EXPECT_GE(width(before), kLimit) << words;
    }
}

TEST_F(TitleLine, LinksbKeepsTheStartAndStopsAtTheFirstTextBelowTheLimit)
{
    for (int words : {60, 75, 200}) {
        const QString text = longText(QStringLiteral("Artist - Title"), words);
        const QString cut = form().linksb(text);
        ASSERT_TRUE(cut.endsWith(QStringLiteral("..")));
        const qsizetype kept = cut.size() - 2;
        EXPECT_EQ(cut.left(kept), text.left(kept));
        EXPECT_LT(width(cut), kLimit);
        const QString before = kept + 3 == text.size() ? text : text.left(kept + 1) + QStringLiteral("..");
        EXPECT_GE(width(before), kLimit) << words;
    }
}

TEST_F(TitleLine, TextsUpToTheLimitStayWhole)
{
    QString text = QStringLiteral("Short");
    EXPECT_EQ(form().rechtsb(text), text);
    EXPECT_EQ(form().linksb(text), text);
    while (width(text + u'i') <= kLimit)
        text += u'i';
    ASSERT_LE(width(text), kLimit);
    EXPECT_EQ(form().rechtsb(text), text);
    EXPECT_EQ(form().linksb(text), text);
}

TEST_F(TitleLine, RadioLineShowsTitleThenStationAsPlainText)
{
    form().radioState().sendername = QStringLiteral("Station <i>One</i>");
    form().radiozeile_zeigen(TForm1::titel_aus_tags("StreamTitle='<b>Artist</b> - Song';StreamUrl='';"));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("<b>Artist</b> - Song  > Station <i>One</i>"));
    EXPECT_EQ(form().SongL->textFormat(), Qt::PlainText);

    form().radioState().sendername = QStringLiteral("Station");
    form().radiozeile_zeigen(TForm1::titel_aus_tags(nullptr));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("  > Station"));
    EXPECT_EQ(form().trayicon()->toolTip(), QStringLiteral("  > Station"));
}

TEST_F(TitleLine, RadioTrayTipIsTakenFromTheUncutLine)
{
    form().radioState().sendername = QStringLiteral("Station");
    const QString title = longText(QStringLiteral("Title"), 100);
    form().radiozeile_zeigen(title);
    EXPECT_TRUE(form().SongL->text().endsWith(QStringLiteral("..")));
    EXPECT_EQ(form().trayicon()->toolTip(), title.left(64));
}

TEST_F(TitleLine, EngineNotificationIsShownOnTheWindowThread)
{
    form().radioState().sendername = QStringLiteral("Station");
    form().radioState().radiokanal = 2;  // the stream the titles below come from
    form().SongL->setText(QStringLiteral("before"));
    std::thread engine([this] {
        std::string meta = "StreamTitle='New - Title';";
        EngineBridge::onMeta(1, 2, meta.c_str(), form().engineBridge().token());
        meta.assign(meta.size(), 'x');  // the engine reuses its buffer
    });
    engine.join();
    EXPECT_EQ(form().SongL->text(), QStringLiteral("before"));
    EXPECT_TRUE(waitUntil([&] { return form().SongL->text() == QStringLiteral("New - Title  > Station"); }, 1000));
}

namespace {
long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

std::string longMeta(int i) { return "StreamTitle='" + std::to_string(i) + ' ' + std::string(4000, char('a' + i % 26)) + "';"; }
}  // namespace

// A station that sends a title after every audio byte: the engine's thread may hand over
// titles at any rate, the window's thread gets one call at a time carrying the newest, and
// the title line takes one about every tenth of a second. Its events keep running, the
// titles do not pile up in memory, and the last one is shown.
TEST_F(TitleLine, AFloodOfTitlesIsMergedAndTheWindowKeepsAnswering)
{
    form().radioState().sendername = QStringLiteral("Station");
    form().radioState().radiokanal = 2;  // the stream the titles below come from
    // Titles handed over while the window's thread is busy elsewhere.
    const long before = residentKb();
    std::thread flood([this] {
        for (int i = 0; i < 20000; ++i)
            EngineBridge::onMeta(1, 2, longMeta(i).c_str(), form().engineBridge().token());
    });
    flood.join();
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer holds freed memory back: resident size says nothing there
    EXPECT_LT(residentKb() - before, 16 * 1024) << "20,000 titles of 4 KB held until shown";
#else
    (void)before;
#endif
    EXPECT_TRUE(waitUntil([&] { return form().trayicon()->toolTip().startsWith(QStringLiteral("19999 ")); }, 5000));

    // Titles handed over all the time: a timer on the window's thread still fires.
    runEventsFor(150);  // the interval of the last title shown is over
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    int shown = 0;
    QObject::connect(&form(), &TForm1::zustand_geaendert, &form(), [&] { ++shown; });
    QElapsedTimer flooding;
    flooding.start();
    std::thread engine([&] {
        while (!stop)
            EngineBridge::onMeta(1, 2, longMeta(sent++).c_str(), form().engineBridge().token());
    });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    const bool answering = waitUntil([&] { return ticks >= 25; }, 10000);
    stop = true;
    engine.join();
    const qint64 floodMs = flooding.elapsed();
    const int shownInFlood = shown;
    EXPECT_TRUE(answering) << ticks << " ticks while " << sent << " titles came";
    // The first at once, then one at the end of each interval (a timer may end 5 % early).
    EXPECT_LE(shownInFlood, floodMs / 95 + 1) << sent << " titles in " << floodMs << " ms";
    EXPECT_GE(shownInFlood, 1);
    const QString last = QString::number(sent - 1) + u' ';
    EXPECT_TRUE(waitUntil([&] { return form().trayicon()->toolTip().startsWith(last); }, 5000));
    EXPECT_TRUE(form().SongL->text().startsWith(last));
}

// A title held back does not overwrite what the line shows since: a song that started, a
// station that connected.
TEST_F(TitleLine, ATitleHeldBackGivesWayToALaterLine)
{
    form().radioState().sendername = QStringLiteral("Station");
    form().radiotitel_anbieten(QStringLiteral("Erster"));
    form().radiotitel_anbieten(QStringLiteral("Zweiter"));  // held for the rest of the interval
    ASSERT_EQ(form().SongL->text(), QStringLiteral("Erster> Station"));
    form().SongL->setText(QStringLiteral("Lied [03:00]"));
    runEventsFor(250);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Lied [03:00]"));

    form().radiotitel_anbieten(QStringLiteral("Dritter"));
    form().radiotitel_anbieten(QStringLiteral("Vierter"));
    form().radiozeile_zeigen(QStringLiteral("Neuer Sender"));
    runEventsFor(250);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Neuer Sender> Station"));
}

// The cut found by halving is the one that cutting a character at a time gives, for texts
// of all kinds: plain, wide, zero-width and combining characters, surrogate pairs.
TEST_F(TitleLine, FittingGivesTheStepwiseCut)
{
    const QFontMetrics fm(form().font());
    auto width = [&fm](const QString& t) { return fm.horizontalAdvance(t); };
    // Long enough to be probed in pieces, short enough for the stepwise cut.
    const QString texts[] = {
        longText(QStringLiteral("Artist - Title"), 90),
        QString(300, u'W'),
        QString(600, u'i'),
        QString::fromUtf8("日本語のタイトル").repeated(40),
        QString::fromUtf8("a\u0301e\u0308").repeated(100),
        QString::fromUtf8("\u200bx").repeated(300),
        QString::fromUtf8("🎵 Song ").repeated(40),
        QString(400, QChar(0x200b)) + longText(QStringLiteral("late"), 40),
    };
    for (const QString& text : texts) {
        EXPECT_EQ(form().rechtsb(text), stepwiseCut(text, kLimit, width, cutFromStart)) << text.left(20).toStdString();
        EXPECT_EQ(form().linksb(text), stepwiseCut(text, kLimit, width, cutFromEnd)) << text.left(20).toStdString();
    }
}

// A long title is measured in pieces of a few hundred characters, a few times: the cost does
// not grow with the square of its length.
TEST(TitleFit, ALongTextIsMeasuredInFewShortPieces)
{
    const QString text = QString(4000, u'm');
    for (auto fit : {fitKeepingEnd, fitKeepingStart}) {
        qsizetype measured = 0;
        int measurements = 0;
        const QString cut = fit(text, 512, [&](const QString& t) {
            measured += t.size();
            ++measurements;
            return int(t.size()) * 7;
        });
        EXPECT_EQ(cut.size(), 73);  // 73 characters of 7 pixels stay below 512
        EXPECT_LE(measurements, 12);
        EXPECT_LE(measured, 3000);
    }
}

// Direction controls in a title or a station name (U+202E turns what follows around) are
// not shown; the station's name keeps them.
TEST_F(TitleLine, DirectionControlsAreNotShown)
{
    const QString rlo = QString(QChar(0x202E));
    form().radioState().sendername = QStringLiteral("Sender") + rlo + QStringLiteral("FM");
    form().radiozeile_zeigen(TForm1::titel_aus_tags("StreamTitle='evil \xe2\x80\xae" "3pm.exe \xe2\x81\xa6x\xe2\x81\xa9';"));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("evil 3pm.exe x  > SenderFM"));
    EXPECT_EQ(form().trayicon()->toolTip(), QStringLiteral("evil 3pm.exe x  > SenderFM"));
    EXPECT_EQ(form().sendername(), QStringLiteral("Sender") + rlo + QStringLiteral("FM"));

    // In the lists: the station list, the playlist, the links of a playlist argument.
    form().sender_anhaengen("Sender\xe2\x80\xae" "FM", "http://127.0.0.1:9/");
    form().songLB->addItem(QStringLiteral("Lied") + rlo + QStringLiteral("3pm"));
    form().sendertitelLB->addItem(QStringLiteral("Link") + rlo + QStringLiteral("1"));
    for (QListWidget* list : {form().radiosenderLB, form().songLB, form().sendertitelLB}) {
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        const QListWidgetItem* item = list->item(list->count() - 1);
        EXPECT_TRUE(item->text().contains(rlo));
        EXPECT_EQ(delegate->displayText(item->data(Qt::DisplayRole), QLocale()), QString(item->text()).remove(rlo));
    }
    EXPECT_EQ(form().sendername_bytes(form().radiosenderLB->count() - 1), QByteArray("Sender\xe2\x80\xae" "FM"));
}
