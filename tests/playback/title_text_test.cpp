// Texts of the title line: the stream title from a meta text, the time text, the bitrate.
#include "state/TForm1.h"

#include <gtest/gtest.h>

TEST(TitelAusTags, TakesTheQuotedTitleAndAppendsTwoBlanks)
{
    struct Case {
        const char* meta;
        QString title;
    } cases[] = {
        {"StreamTitle='Artist - Song';StreamUrl='';", QStringLiteral("Artist - Song  ")},
        {nullptr, QStringLiteral("  ")},
        {"", QStringLiteral("  ")},
        {"StreamTitle='A;B';", QStringLiteral("  ")},               // cut one before the first ";"
        {"no marker; here", QStringLiteral("no marke  ")},          // nothing lost at the start
        {"StreamTitle='Artist - Song'", QStringLiteral("Artist - Song'  ")},  // no ";": no cut
        {"StreamTitle='Li\r\nne';", QStringLiteral("Line  ")},      // first LF, then first CR
        {"StreamTitle='a\nb\nc';", QStringLiteral("ab\nc  ")},      // only the first LF
        {";StreamTitle='x'", QStringLiteral("x'  ")},                // ";" first: nothing is cut
        {"StreamTitle='Mot\xc3\xb6rhead';", QStringLiteral("Motörhead  ")},   // UTF-8
        {"StreamTitle='Mot\xf6rhead \x80';", QStringLiteral("Motörhead €  ")},  // Windows-1252
    };
    for (const Case& c : cases)
        EXPECT_EQ(TForm1::titel_aus_tags(c.meta), c.title) << (c.meta ? c.meta : "(absent)");
}

TEST(ZeitAlsText, MinutesAndSecondsWithHoursWhenThereAreAny)
{
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},      {75, "01:15"},        {185, "03:05"},       {3599, "59:59"},
        {3600, "1:00:00"}, {3725, "1:02:05"},    {36000, "10:00:00"},  {58.5, "00:58"},
        {59.5, "01:00"},   {74.4, "01:14"},      {0.5, "00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TForm1::zeit_als_text(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    EXPECT_EQ(TForm1::zweistellig(QStringLiteral("7")), QStringLiteral("07"));
    EXPECT_EQ(TForm1::zweistellig(QString()), QStringLiteral("00"));
    EXPECT_EQ(TForm1::zweistellig(QStringLiteral("123")), QStringLiteral("123"));
}

TEST(Bitrate, FileBytesOverSecondsTimes125RoundedHalfToEven)
{
    struct Case {
        std::uint64_t bytes;
        double seconds;
        const char* text;
    } cases[] = {
        {4000000, 250, "128"},
        {31875, 2, "128"},    // 127.5
        {32125, 2, "128"},    // 128.5
        {48000, 3, "128"},
        {1000, 0, " - "},     // no length: no bitrate
        {0, 3, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TForm1::bitrate_als_text(c.bytes, c.seconds), QString::fromLatin1(c.text)) << c.bytes << " / " << c.seconds;
}
