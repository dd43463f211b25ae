// What the station directory sends, as the player takes it: addresses it opens and keeps,
// names that keep the station file's lines whole.
#include "radio/directory_station.h"
#include "radio_test_support.h"

#include <gtest/gtest.h>

namespace {

// Feeds the functions that stand between the station directory's answer and the player with good
// and bad input. checkedStationAddress gives back an empty string for an address it refuses,
// cleanStationName turns a name into one line, and readDirectoryAnswer reads the JSON list and
// keeps the usable stations.
TEST(DirectoryAnswer, OnlyWholeHttpAddressesAreTaken)
{
    struct Case {
        QString address;
        bool taken;
    };
    // The scheme may be in capitals, but a host is required. Blanks, line ends and direction
    // controls are refused wherever they stand, even a leading blank, which is not trimmed. The
    // address with 1000 letters added is too long.
    for (const Case& c : {Case{QStringLiteral("http://radio.example/stream"), true},
                          Case{QStringLiteral("HTTPS://radio.example:8443/a;b?c=d"), true},
                          Case{QStringLiteral("file:///etc/passwd"), false},
                          Case{QStringLiteral("ftp://radio.example/x"), false},
                          Case{QStringLiteral("javascript:alert(1)"), false},
                          Case{QStringLiteral("http:///no-host"), false},
                          Case{QStringLiteral("http://radio.example/a b"), false},
                          Case{QStringLiteral("http://radio.example/a\r\nb"), false},
                          Case{QStringLiteral("http://radio.example/a\u2028b"), false},
                          Case{QStringLiteral("http://radio.example/\u202egnp.exe"), false},
                          Case{QStringLiteral(" http://radio.example/"), false},
                          Case{QStringLiteral("http://radio.example/") + QString(1000, u'a'), false},
                          Case{QString(), false}}) {
        EXPECT_EQ(!checkedStationAddress(c.address).isEmpty(), c.taken) << c.address.toStdString();
    }
}

TEST(DirectoryAnswer, NamesBecomeOneLineWithoutSemicolonsOrDirectionControls)
{
    // Each run of blanks, line ends or tabs becomes one space, the ends are trimmed, and the
    // semicolon becomes a comma.
    EXPECT_EQ(cleanStationName(QStringLiteral("  Eins\r\nZwei ; Drei\tVier\u2029F\u00fcnf  ")),
              QStringLiteral("Eins Zwei , Drei Vier F\u00fcnf"));
    // Direction controls vanish without leaving a space.
    EXPECT_EQ(cleanStationName(QStringLiteral("\u202eAbc\u2066d\u2069")), QStringLiteral("Abcd"));
    // Longer names are cut to 200 characters.
    EXPECT_EQ(cleanStationName(QString(500, u'x')).size(), 200);
}

TEST(DirectoryAnswer, AnythingButAListOfStationsIsNoAnswer)
{
    // Valid JSON is not enough: an object or a string at the top level is no answer either.
    for (const QByteArray& json : {QByteArray(), QByteArray("<html></html>"), QByteArray("{\"a\":1}"), QByteArray("[1,"),
                                   QByteArray("\"text\"")})
        EXPECT_FALSE(readDirectoryAnswer(json).ok) << json.toStdString();
    const DirectoryAnswer mixed = readDirectoryAnswer(
        R"([1, "x", null, {"stationuuid":"ab-12","name":"","url":"http://a.example/s;x","codec":"Opus","votes":-5,"bitrate":"96"}])");
    ASSERT_TRUE(mixed.ok);
    // listed counts every entry, also the three that are no stations, so it can be larger than the
    // number of stations.
    EXPECT_EQ(mixed.listed, 4);
    ASSERT_EQ(mixed.stations.size(), 1);
    // A station without a name is named by its address, which must not split its line either.
    EXPECT_EQ(mixed.stations[0].name, QStringLiteral("http://a.example/s,x"));
    EXPECT_EQ(mixed.stations[0].address, QStringLiteral("http://a.example/s;x"));
    // A negative number of votes is read as 0.
    EXPECT_EQ(mixed.stations[0].votes, 0);
}

}  // namespace
