// The title line on the window: cutting texts to the label, the radio line, the hand-off of
// the engine's title notification to the window thread.
#include "form_fixture.h"
#include "wait.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>
#include <thread>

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
    form().sendername = QStringLiteral("Station <i>One</i>");
    form().radiozeile_zeigen(TForm1::titel_aus_tags("StreamTitle='<b>Artist</b> - Song';StreamUrl='';"));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("<b>Artist</b> - Song  > Station <i>One</i>"));
    EXPECT_EQ(form().SongL->textFormat(), Qt::PlainText);

    form().sendername = QStringLiteral("Station");
    form().radiozeile_zeigen(TForm1::titel_aus_tags(nullptr));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("  > Station"));
    EXPECT_EQ(form().TaskBarIcon1->toolTip(), QStringLiteral("  > Station"));
}

TEST_F(TitleLine, RadioTrayTipIsTakenFromTheUncutLine)
{
    form().sendername = QStringLiteral("Station");
    const QString title = longText(QStringLiteral("Title"), 100);
    form().radiozeile_zeigen(title);
    EXPECT_TRUE(form().SongL->text().endsWith(QStringLiteral("..")));
    EXPECT_EQ(form().TaskBarIcon1->toolTip(), title.left(64));
}

TEST_F(TitleLine, EngineNotificationIsShownOnTheWindowThread)
{
    form().sendername = QStringLiteral("Station");
    form().SongL->setText(QStringLiteral("before"));
    std::thread engine([this] {
        std::string meta = "StreamTitle='New - Title';";
        TForm1::titel_sync(1, 2, meta.c_str(), &form());
        meta.assign(meta.size(), 'x');  // the engine reuses its buffer
    });
    engine.join();
    EXPECT_EQ(form().SongL->text(), QStringLiteral("before"));
    EXPECT_TRUE(waitUntil([&] { return form().SongL->text() == QStringLiteral("New - Title  > Station"); }, 1000));
}
