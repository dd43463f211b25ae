// Radio playback with the real engine and sound server: stations on the test Icecast server,
// .m3u addresses resolved from a local server, the watchdog's reconnection, and a local
// server's broken streams.
#include "engine.h"
#include "form_fixture.h"
#include "playback/engine_bridge.h"
#include "http_get.h"
#include "icecast_source.h"
#include "local_http_server.h"
#include "radio_test_support.h"
#include "shell/mpris_view.h"
#include "shell/sleep_watch.h"
#include "sink_capture.h"
#include "wait.h"

#include <QDir>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

using namespace radiotest;
using testsupport::IcecastSource;
using testsupport::SinkCapture;

namespace {

// Only the exact PLAYING state counts, so a paused, stalled or stopped channel gives false.
bool playing(TForm1& form) { return BASS_ChannelIsActive(form.radiokanal()) == BASS_ACTIVE_PLAYING; }

// A started player whose station list is the given file.
struct Radio : testing::Test {
    // Declared before fx, so it is destroyed after it: the player gives up its connections while
    // the server still exists.
    LocalHttpServer server;
    // Empty until startPlayer() runs, so a test can set the server's replies and sources first.
    std::unique_ptr<FormFixture> fx;

    // A failed ASSERT here makes gtest skip the test body. The Icecast check applies to the whole
    // fixture, also to tests that use the local server alone.
    void SetUp() override
    {
        ASSERT_TRUE(server.listening());
        ASSERT_TRUE(IcecastSource::available()) << "test services not running (tests/services.sh)";
    }
    // fx is null when SetUp failed, when no player was started, or when a test closed its player
    // itself and reset fx.
    void TearDown() override
    {
        if (fx)
            (*fx)->FormCloseQuery();
    }
    // The station file has to be in the data directory before start(). make_unique builds the new
    // fixture before the assignment destroys the old one, so a test that starts several players in
    // turn resets fx first.
    void startPlayer(const QByteArray& stations)
    {
        fx = std::make_unique<FormFixture>();
        writeBytes(fx->dataPath(QStringLiteral("mp3.snd")), stations);
        fx->start();
        (*fx)->volumeTB->setValue(100);
        (*fx)->playbackState().lautstaerke = 100;
    }
    // Dereferences fx unchecked: valid only between startPlayer() and fx.reset().
    TForm1& form() { return fx->form(); }
    // Picks a station as a click on its row does.
    void pick(int row)
    {
        // The row alone only selects; the click handler does the connecting, so the row must be
        // set before it is called.
        form().radiosenderLB->setCurrentRow(row);
        form().radiosenderLBClick();
    }
    // Waits until no station is connecting any more (it plays, or it failed).
    bool settled(int ms = 20000)
    {
        // radio_wartend is non-zero while a connection is under way. True says nothing about
        // success, so tests follow it with playing() or a look at the channel.
        return waitUntil([&] { return form().radioState().radio_wartend == 0; }, ms);
    }
    bool titleContains(const QString& text, int ms = 10000)
    {
        // A substring match, so callers can check the title and the station name together or the
        // station's part alone.
        return waitUntil([&] { return form().SongL->text().contains(text); }, ms);
    }
};

// Two CRLF-ended lines per station, first the name, then the address. Joined results make the list
// file: two calls give four lines, which are rows 0 and 1.
QByteArray station(const QByteArray& name, const std::string& url) { return name + "\r\n" + QByteArray::fromStdString(url) + "\r\n"; }

// One player goes through entering, a title change, stop and restart by the Play button, and
// leaving. Each step starts from the state the one before it left.
TEST_F(Radio, EnteringRadioModePlaysTheStationAndFollowsItsTitle)
{
    IcecastSource source(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(source.start()) << source.error();
    ASSERT_TRUE(source.setTitle("Erster - Titel"));
    // Row 0 is a decoy that does not play. With row 1 current, entering radio mode must take the
    // selected station, not the first.
    startPlayer(station("Other", "http://127.0.0.1:9/x") + station("Test FM", source.url()));
    form().radiosenderLB->setCurrentRow(1);

    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    form().dasRadioB->click();
    EXPECT_TRUE(form().radiomodus());
    EXPECT_EQ(form().dasRadioB->text(), QStringLiteral("MP3"));
    EXPECT_EQ(form().leerenB->text(), QStringLiteral("Senderliste"));
    EXPECT_FALSE(form().radiosenderLB->isHidden());
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));
    EXPECT_EQ(form().spielstatus(), Spielstatus::radio);
    EXPECT_EQ(form().playbackState().lautwert, 20);
    EXPECT_FALSE(form().radioLautT->isActive());  // levelling is off
    EXPECT_EQ(form().bitrateL->text(), QStringLiteral("- "));
    EXPECT_TRUE(form().radioT->isActive());
    // 3000 ms is the interval while all is well; the watchdog tests see 6000 once a connection
    // problem is known.
    EXPECT_EQ(form().radioT->interval(), 3000);

    // The label holds the title, two spaces, "> " and the station's name from the list.
    EXPECT_TRUE(titleContains(QStringLiteral("Erster - Titel  > Test FM"))) << form().SongL->text().toStdString();
    ASSERT_TRUE(source.setTitle("Zweiter - Titel"));
    EXPECT_TRUE(titleContains(QStringLiteral("Zweiter - Titel  > Test FM"))) << form().SongL->text().toStdString();

    // One second is longer than the 0.8 s tail taken next, so the tail holds only sound from after
    // the title change.
    runEventsFor(1000);
    const auto heard = capture.snapshot().tail(0.8);
    EXPECT_FALSE(heard.isSilent());
    // The tolerance is 13.2 Hz, so 426.8 to 453.2 Hz passes.
    EXPECT_NEAR(heard.frequency(), 440, 440 * 0.03);

    // The Play button stops the station and connects it again.
    form().PlayB->click();
    // The first click must stop the timer as well, or the watchdog would take the wanted silence
    // for a lost connection.
    EXPECT_FALSE(playing(form()));
    EXPECT_FALSE(form().radioT->isActive());
    form().PlayB->click();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));
    EXPECT_TRUE(form().radioT->isActive());

    // Leaving radio mode stops the station and shows the song's texts again.
    form().playbackState().song_text = QStringLiteral("Song [00:03]");
    form().playbackState().bitrate_text = QStringLiteral("128");
    form().dasRadioB->click();
    EXPECT_FALSE(form().radiomodus());
    EXPECT_EQ(form().dasRadioB->text(), QStringLiteral("Radio"));
    EXPECT_EQ(form().leerenB->text(), QStringLiteral("leeren"));
    EXPECT_TRUE(form().radiosenderLB->isHidden());
    EXPECT_FALSE(form().radioT->isActive());
    EXPECT_FALSE(playing(form()));
    // No song was loaded: both labels must show the strings put into the playback state just
    // before the click, in place of the station's title and the "- ".
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Song [00:03]"));
    EXPECT_EQ(form().bitrateL->text(), QStringLiteral("128"));
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

TEST_F(Radio, M3uStationIsResolvedAndPlays)
{
    IcecastSource source(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(source.start()) << source.error();
    // Only the second line is the address. The third checks that later lines are left out, and the
    // mixed case of the extension that it is still taken for a list.
    server.serve("/list/Station.M3u", "#EXTM3U\r\n" + QByteArray::fromStdString(source.url()) + "\r\nignored\r\n");
    startPlayer(station("Via M3U", server.url("/list/Station.M3u").toStdString()));
    pick(0);
    // Checked straight after the pick, before events run: the text is set by the click handler
    // itself, not by a later result.
    EXPECT_EQ(form().SongL->text(), QStringLiteral("verbinde.."));
    // Two steps lie behind this wait, the list's download and then the connection to the address
    // in it, so it looks at the channel itself.
    ASSERT_TRUE(waitUntil([&] { return playing(form()); }, 10000));
    // The address from inside the list has replaced that of the list.
    EXPECT_EQ(form().sender_url(), QString::fromStdString(source.url()));
    EXPECT_TRUE(titleContains(QStringLiteral("> Via M3U")));
    // The downloaded list must not be left behind in the download directory.
    EXPECT_TRUE(QDir(form().radioState().download_ordner->path()).isEmpty());
}

TEST_F(Radio, WatchdogReconnectsWhenTheSourceComesBack)
{
    IcecastSource source(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(source.start()) << source.error();
    startPlayer(station("Test FM", source.url()));
    pick(0);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));

    source.stop();
    // The source's end shows up only through the timer's tick, so this waits for the watchdog to
    // set the flag rather than checking at once.
    ASSERT_TRUE(waitUntil([&] { return form().radioState().verbindungsproblem; }, 15000));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Verbindungsproblem: Test FM"));
    EXPECT_EQ(form().radioT->interval(), 6000);
    // bitrateL shows the number of the attempt while reconnecting. The tick that finds the problem
    // makes none; the first follows 6 s later, which the 8 s limit covers.
    ASSERT_TRUE(waitUntil([&] { return form().bitrateL->text() == QStringLiteral("1"); }, 8000));
    EXPECT_FALSE(playing(form()));

    // The same source object starts again, so the station's address still fits.
    ASSERT_TRUE(source.start()) << source.error();
    // With a tick every 6 s, at least two attempts fall within the 15 s.
    ASSERT_TRUE(waitUntil([&] { return playing(form()); }, 15000));
    EXPECT_FALSE(form().radioState().verbindungsproblem);
    EXPECT_EQ(form().bitrateL->text(), QStringLiteral("- "));
    // Success must undo all that the problem changed: flag, label, counter and interval. A counter
    // left standing would carry over into the next failure.
    EXPECT_EQ(form().radioState().verbindungsversuche, 0);
    EXPECT_EQ(form().radioT->interval(), 3000);
    EXPECT_TRUE(titleContains(QStringLiteral("> Test FM")));
}

// A local server's MP3 stream: the tone looped, with the given metadata blocks.
Reply mp3Stream(QList<QByteArray> meta = {})
{
    // Fields not set here keep their defaults, so callers can change the result before handing it
    // to the server, as the AAC test does with the body.
    Reply r;
    r.kind = Reply::Kind::Stream;
    r.body = readBytes(fixturePath(QStringLiteral("tone.mp3")));
    // With an empty list the stream carries no titles of its own.
    r.metaBlocks = std::move(meta);
    return r;
}

// The agent that asked for a path: the downloader's or the engine's.
bool fetchedByDownloader(const LocalHttpServer& server, const QByteArray& path)
{
    // The first request for the path decides. The space after the path keeps "/a" from matching
    // "/a.m3u", and the CRLFs around the header demand the whole line.
    for (const QByteArray& head : server.requests())
        if (head.startsWith("GET " + path + ' '))
            return head.contains("\r\nUser-Agent: UtilMind HTTPGet\r\n");
    // No request at all also gives false, the same answer as for the engine, so callers must first
    // wait until the path has been requested.
    return false;
}

// Every path serves the same list text; only the ending of the address differs, so that alone
// decides who fetches it.
TEST_F(Radio, OnlyM3uAddressesAreDownloadedFirst)
{
    server.set("/stream", mp3Stream());
    const QByteArray m3u = "#EXTM3U\r\n" + server.url("/stream") + "\r\n";
    struct Case {
        QByteArray path;
        bool downloaded;
    };
    // The ending is compared without regard to case, and in full: ".m3u8" begins like ".m3u" but
    // goes to the engine.
    const QList<Case> cases = {{"/a.m3u", true}, {"/b.M3U", true}, {"/c.m3U", true},
                               {"/d.pls", false}, {"/e", false}, {"/f.m3u8", false}};
    QByteArray stations;
    for (const Case& c : cases) {
        server.serve(c.path, m3u);
        stations += station(c.path, server.url(c.path).toStdString());
    }
    startPlayer(stations);
    for (int i = 0; i < cases.size(); ++i) {
        pick(i);
        ASSERT_TRUE(waitUntil([&] { return server.requestCount(cases[i].path) > 0; })) << cases[i].path.constData();
        EXPECT_EQ(fetchedByDownloader(server, cases[i].path), cases[i].downloaded) << cases[i].path.constData();
        // Lets the downloader finish before the next pick, so that one case's download does not
        // run into the next. The result is not checked; this is only a pause between cases.
        waitUntil([&] { return !form().HTTPGet1->busy(); });
    }
}

TEST_F(Radio, FailedM3uDownloadIsReported)
{
    startPlayer(station("Weg", server.url("/missing.m3u").toStdString()));
    pick(0);
    // Waits for any text other than the connecting one; the exact comparison afterwards then
    // prints whatever message came instead.
    ASSERT_TRUE(waitUntil([&] { return form().SongL->text() != QStringLiteral("verbinde.."); }));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Radio: Weg: nicht gefunden"));
    EXPECT_TRUE(QDir(form().radioState().download_ordner->path()).isEmpty());
}

TEST_F(Radio, StationThatCannotBeOpenedStartsReconnecting)
{
    // A one-line .m3u gives an empty address.
    server.serve("/one-line.m3u", "#EXTM3U\r\n");
    startPlayer(station("Leer", server.url("/one-line.m3u").toStdString()) + station("Zu", "http://127.0.0.1:9/"));
    form().playbackState().song_text = QStringLiteral("Song [00:03]");
    form().playbackState().bitrate_text = QStringLiteral("128");
    form().dasRadioB->click();
    pick(0);
    ASSERT_TRUE(waitUntil([&] { return !form().HTTPGet1->busy(); }));
    EXPECT_TRUE(form().sender_url().isEmpty());
    EXPECT_EQ(form().radiokanal(), 0u);
    EXPECT_TRUE(form().radioT->isActive());
    EXPECT_EQ(form().SongL->text(), QStringLiteral("verbinde.."));

    // The watchdog's ticks, run directly: the first finds nothing playing, each later one
    // counts an attempt; a tick while the engine is being renewed for the last one waits.
    form().radioTTimer();
    EXPECT_TRUE(form().radioState().verbindungsproblem);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Verbindungsproblem: Leer"));
    EXPECT_EQ(form().radioT->interval(), 6000);
    for (const char* count : {"1", "2", "3"}) {
        form().radioTTimer();
        form().radioTTimer();
        EXPECT_EQ(form().bitrateL->text(), QString::fromLatin1(count));
        ASSERT_TRUE(waitUntil([&] { return !form().radioState().engine_erneuerung; }));
    }
    EXPECT_EQ(form().radioState().verbindungsversuche, 3);

    // A new pick starts counting afresh.
    pick(1);
    EXPECT_EQ(form().radioState().verbindungsversuche, 0);

    // Leaving radio mode stops the attempts and shows the song's texts.
    form().dasRadioB->click();
    EXPECT_FALSE(form().radioT->isActive());
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Song [00:03]"));
    EXPECT_EQ(form().bitrateL->text(), QStringLiteral("128"));
}

TEST_F(Radio, NewStationReplacesThePlayingOneOnlyOnceItIsCreated)
{
    Reply one = mp3Stream({streamTitleMeta("Eins")});
    one.metaOnce = true;  // the title comes once: a repeat would take the line after the failure
    server.set("/one", one);
    startPlayer(station("One", server.url("/one").toStdString()) + station("Bad", "http://127.0.0.1:9/"));
    pick(0);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));
    // Its title is shown first: a title still on its way would take the line after the pick.
    ASSERT_TRUE(waitUntil([&] { return form().SongL->text().startsWith(QStringLiteral("Eins")); }, 5000));
    const std::uint32_t first = form().radiokanal();
    pick(1);  // cannot be created: the first station plays on
    ASSERT_TRUE(settled());
    EXPECT_EQ(form().radiokanal(), first);
    EXPECT_TRUE(playing(form()));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Verbindungsproblem: Bad")) << "not \"verbinde..\" for good";
    form().radioTTimer();
    EXPECT_FALSE(form().radioState().verbindungsproblem);

    form().lautanpassenCB->setChecked(true);
    form().playbackState().radiolaut_schritte = 17;
    pick(0);  // the same station again: a new stream, the old one stopped
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));
    EXPECT_TRUE(form().radioLautT->isActive());  // the level follower starts afresh
    EXPECT_EQ(form().playbackState().radiolaut_schritte, 0);
    EXPECT_NE(form().radiokanal(), first);
    EXPECT_NE(BASS_ChannelIsActive(first), BASS_ACTIVE_PLAYING);
}

// The radio line, the tray tip and the media control name the station whose stream plays:
// not one picked that failed, and no title of a replaced station's stream reaches the new one.
TEST_F(Radio, TitleLineNamesTheStationThatPlays)
{
    struct Case {
        const char* what;
        bool secondConnects;
        bool lateTitleOfFirst;  // a title the first stream posted just before it was replaced
        const char* name;       // of the station that plays in the end
        QStringList titles;     // its titles
    };
    const Case cases[] = {
        {"a failed pick", false, false, "One", {QStringLiteral("Eins"), QStringLiteral("Zwei")}},
        {"a late title of the replaced station", true, true, "Two", {QStringLiteral("Drei")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.set("/one", mp3Stream({streamTitleMeta("Eins"), streamTitleMeta("Zwei")}));
        server.set("/two", mp3Stream({streamTitleMeta("Drei")}));
        const std::string second = c.secondConnects ? server.url("/two").toStdString() : "http://127.0.0.1:9/";
        startPlayer(station("One", server.url("/one").toStdString()) + station("Two", second));
        pick(0);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(playing(form()));
        ASSERT_TRUE(waitUntil([&] { return form().SongL->text().endsWith(QStringLiteral("  > One")); }, 5000));
        const std::uint32_t first = form().radiokanal();

        // Every line the window shows from here on, with the stream that played then.
        QList<std::pair<QString, std::uint32_t>> shown;
        QObject::connect(&form(), &TForm1::zustand_geaendert, &form(),
                         [&] { shown.append({form().SongL->text(), form().radiokanal()}); });
        pick(1);
        ASSERT_TRUE(settled());
        if (c.lateTitleOfFirst) {
            ASSERT_NE(form().radiokanal(), first);
            EngineBridge::onMeta(0, first, "StreamTitle='Alt';StreamUrl='';", form().engineBridge().token());
        }
        const auto showsATitle = [&] {
            return std::any_of(c.titles.begin(), c.titles.end(),
                               [&](const QString& t) { return form().SongL->text().startsWith(t + QStringLiteral("  > ")); });
        };
        EXPECT_TRUE(waitUntil(showsATitle, 5000)) << form().SongL->text().toStdString();
        runEventsFor(300);  // a late title held back by the line's pace comes meanwhile

        const QString ending = QStringLiteral("  > ") + QString::fromLatin1(c.name);
        for (const auto& [line, kanal] : shown) {
            if (!line.contains(QStringLiteral("  > ")))
                continue;
            EXPECT_TRUE(line.endsWith(kanal == first ? QStringLiteral("  > One") : ending)) << line.toStdString();
            EXPECT_FALSE(line.startsWith(QStringLiteral("Alt"))) << line.toStdString();
        }
        EXPECT_TRUE(form().SongL->text().endsWith(ending)) << form().SongL->text().toStdString();
        // The tip's first line is the title line's; a failure's cause may follow.
        const QString tip = form().trayicon()->toolTip().section(u'\n', 0, 0);
        EXPECT_TRUE(tip.endsWith(ending)) << tip.toStdString();
        const MprisTrack track = MprisView(form()).snapshot().track;
        EXPECT_EQ(track.album, QString::fromLatin1(c.name));
        EXPECT_EQ(track.url, QString::fromLatin1(server.url(c.secondConnects ? "/two" : "/one")));
        (*fx)->FormCloseQuery();
        fx.reset();
    }
}

TEST_F(Radio, BrokenStreamsNeitherCrashNorHangTheWindow)
{
    Reply stall;
    stall.kind = Reply::Kind::StallAfterHead;
    stall.contentType = "audio/mpeg";
    // 1 << 20 is 1048576 bytes, used only for the Content-Length, so the engine goes on expecting
    // data.
    stall.body = QByteArray(1 << 20, '\0');  // announced, never sent
    server.set("/stall", stall);
    Reply cut;
    cut.kind = Reply::Kind::CloseMidBody;
    cut.contentType = "audio/mpeg";
    // Half of the file reaches the client, enough to start playing before the connection closes.
    cut.body = readBytes(fixturePath(QStringLiteral("tone.mp3")));
    server.set("/cut", cut);
    // The first block needs its length given, as it holds a zero byte: 2 bytes, the zero,
    // "garbage" and \x01 make 11, and the literal's own end is the twelfth. 4080 is 255 * 16, the
    // most an ICY length byte can announce. Only the second block is a well-formed title.
    server.set("/garbage", mp3Stream({QByteArray("\xff\xfe\x00garbage\x01", 12), "StreamTitle='<b>fett</b> \xe4';",
                                      "StreamTitle='unterminated", QByteArray(4080, '\''), "le=", ";"}));
    server.set("/stream", mp3Stream());
    server.redirect("/moved", server.url("/stream"));
    server.serve("/text", "this is not audio");

    struct Case {
        QByteArray path;
        bool plays;
    };
    // The failing stations come first, the playing ones after them. Each name is the path without
    // its slash, so "/cut" appears in the messages as "cut".
    const QList<Case> cases = {{"/missing", false}, {"/text", false}, {"/stall", false},
                               {"/moved", true},    {"/cut", true},   {"/garbage", true}};
    QByteArray stations;
    for (const Case& c : cases)
        stations += station(c.path.mid(1), server.url(c.path).toStdString());
    startPlayer(stations);
    for (int i = 0; i < cases.size(); ++i) {
        const char* what = cases[i].path.constData();
        const std::uint32_t before = form().radiokanal();
        pick(i);
        // The engine gives up on a silent server after its time-outs.
        ASSERT_TRUE(settled()) << what;
        // A station that fails must leave the channel as it was; one that plays must bring a new
        // handle.
        EXPECT_EQ(form().radiokanal() != before, cases[i].plays) << what;
        if (cases[i].plays) {
            EXPECT_TRUE(playing(form())) << what;
        }
    }
    // Among the garbage, a title with markup and a Windows-1252 byte shows as it stands.
    EXPECT_TRUE(titleContains(QStringLiteral("<b>fett</b> ä  > garbage"))) << form().SongL->text().toStdString();
    // With automatic format detection Qt would take the tags for rich text and show bold letters
    // instead of the characters sent.
    EXPECT_EQ(form().SongL->textFormat(), Qt::PlainText);

    // A stream closed in the middle ends; the watchdog notices.
    pick(4);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));
    ASSERT_TRUE(waitUntil([&] { return !playing(form()); }, 10000));
    // The tick is run by hand instead of waiting for the timer.
    form().radioTTimer();
    EXPECT_TRUE(form().radioState().verbindungsproblem);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("Verbindungsproblem: cut"));
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

Reply silentServer()
{
    // Status, type and body stay at their defaults, since nothing of them is ever sent.
    Reply r;
    r.kind = Reply::Kind::Silent;
    return r;
}

TEST_F(Radio, WindowRunsWhileAStationConnectsAndTheNewerPickWins)
{
    server.set("/silent", silentServer());
    server.set("/stream", mp3Stream());
    startPlayer(station("Still", server.url("/silent").toStdString()) + station("Laut", server.url("/stream").toStdString()));
    pick(0);
    EXPECT_EQ(form().SongL->text(), QStringLiteral("verbinde.."));
    // Makes sure the request has arrived, so the next check really falls into the time the server
    // keeps the client waiting.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/silent") == 1; }));

    // The server has not answered, yet a timer of the window's thread fires.
    bool fired = false;
    // The form is the context object, so the lambda runs in the form's thread and only if its
    // event loop turns. A connect that blocked this thread would hold it back past the 3 s.
    QTimer::singleShot(100, &form(), [&] { fired = true; });
    ASSERT_TRUE(waitUntil([&] { return fired; }, 3000));
    // Guards the check above: had the connection already failed, the timer's firing would prove
    // nothing.
    EXPECT_NE(form().radioState().radio_wartend, 0u) << "the connection should still be under way";
    EXPECT_TRUE(form().radioT->isActive());

    // The newer pick plays; the first connection is closed and leaves no late result.
    pick(1);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));
    EXPECT_EQ(form().sender_url(), QString::fromLatin1(server.url("/stream")));
    // The silent reply holds its connection until the client leaves, so a count of 1 means that
    // the first connection was dropped and only the playing stream is left.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 1; }, 3000));
    const std::uint32_t kanal = form().radiokanal();
    form().radioTTimer();
    // A tick after the change must find all in order: no reconnection, which would bring a new
    // handle, and no problem left over from the dropped pick.
    EXPECT_EQ(form().radiokanal(), kanal);
    EXPECT_FALSE(form().radioState().verbindungsproblem);
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

TEST_F(Radio, LeavingAStationClosesItsConnection)
{
    server.set("/stream", mp3Stream());
    server.set("/silent", silentServer());
    const QString song = fixturePath(QStringLiteral("tone.mp3"));
    struct Case {
        const char* what;
        QByteArray path;
        std::function<void(TForm1&)> leave;
    };
    // Adds the song and its second value to the playlist state, then picks the last row, which is
    // the one just added. It captures by reference, so the cases holding it must not outlive this
    // test's locals.
    auto playSong = [&](TForm1& f) {
        f.playlistState().zeilen.anhaengen(song, QStringLiteral("tone"));
        f.playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
        f.songLB->setCurrentRow(f.songLB->count() - 1);
        f.playsong();
    };
    // Three cases leave a playing stream and two a connection still being made, when there is no
    // channel yet to stop.
    const QList<Case> cases = {
        {"Play button", "/stream", [](TForm1& f) { f.PlayB->click(); }},
        {"radio mode left", "/stream", [](TForm1& f) { f.dasRadioB->click(); }},
        {"song started", "/stream", playSong},
        {"radio mode left while connecting", "/silent", [](TForm1& f) { f.dasRadioB->click(); }},
        {"song started while connecting", "/silent", playSong},
    };
    for (const Case& c : cases) {
        startPlayer(station("Sender", server.url(c.path).toStdString()));
        // The row is set before the click, so entering radio mode connects at once.
        form().radiosenderLB->setCurrentRow(0);
        form().dasRadioB->click();
        ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 1; })) << c.what;
        // For "/silent" the test must not wait for settled(): that would let the attempt time out,
        // and leaving while connecting is the point.
        if (c.path == "/stream") {
            ASSERT_TRUE(settled()) << c.what;
            ASSERT_TRUE(playing(form())) << c.what;
        }
        c.leave(form());
        // Counted on the server's side. Both kinds of reply last until the client leaves, so 0
        // proves that the player closed the connection.
        EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 3000)) << c.what;
        EXPECT_FALSE(playing(form())) << c.what;
        EXPECT_EQ(form().radioState().radio_wartend, 0u) << c.what;
        EXPECT_FALSE(form().radioT->isActive()) << c.what;
        // The same order as in TearDown: close first, then destroy. The next case gets a fresh
        // player, and TearDown skips the null fx.
        form().FormCloseQuery();
        fx.reset();
    }
}

// Counts the calls handed to the window's thread (as the title notification hands its text).
class PostedCalls : public QObject {
public:
    // A plain int is enough: Qt runs an event filter in the thread of the watched object, which is
    // also where the test reads it.
    int count = 0;
    // Returning false passes the event on, so the calls are counted and still carried out.
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Qt delivers queued calls as MetaCall events. Any queued call to the watched object
        // counts, not just titles.
        if (e->type() == QEvent::MetaCall)
            ++count;
        return false;
    }
};

TEST_F(Radio, TitleNotificationComesOncePerTitleAfterManySongStarts)
{
    // Silence in the metadata until the one title, a few seconds into the stream.
    QList<QByteArray> meta(40, QByteArray());
    meta[14] = streamTitleMeta("Nur einmal");
    server.set("/stream", mp3Stream(meta));
    startPlayer(station("Sender", server.url("/stream").toStdString()));
    pick(0);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));

    const QByteArray song = fixturePath(QStringLiteral("steps.mp3")).toUtf8();
    form().playbackState().songkanal = BASS_StreamCreateFile(false, song.constData(), 0, 0, BASS_STREAM_AUTOFREE);
    for (int i = 0; i < 20; ++i)
        form().bass_kanal_play(form().songkanal(), Spielstatus::song);
    BASS_ChannelStop(form().songkanal());
    ASSERT_FALSE(form().SongL->text().contains(QStringLiteral("Nur einmal"))) << "the title came too early";

    PostedCalls posted;
    form().engineBridge().installEventFilter(&posted);
    ASSERT_TRUE(titleContains(QStringLiteral("Nur einmal  > Sender"), 15000)) << form().SongL->text().toStdString();
    runEventsFor(500);
    form().engineBridge().removeEventFilter(&posted);
    EXPECT_EQ(posted.count, 1);
}

// Stations in the other formats, from Icecast: each plays, shows its title and is connected
// again by the watchdog when its source comes back.
TEST_F(Radio, AacVorbisAndOpusStationsReconnectWhenTheSourceComesBack)
{
    using testsupport::SourceFormat;
    // An eighth of the file's size, so the pace follows the length of the fixture: 80000 bytes
    // would give 10000.
    auto oggPace = [](const char* file) { return double(QFileInfo(fixturePath(QString::fromLatin1(file))).size()) / 8.0; };
    struct Case {
        const char* file;
        SourceFormat format;
        QString title;
    };
    const Case cases[] = {
        {"tone48k.aac", SourceFormat::encoded({"-c", "copy"}, "adts", "audio/aac", ".aac"), QStringLiteral("Am Mikrofon")},
        {"titles_vorbis.ogg", SourceFormat::raw("application/ogg", ".ogg", oggPace("titles_vorbis.ogg")), QStringLiteral("Erste - Eins")},
        {"titles.opus", SourceFormat::raw("audio/ogg", ".opus", oggPace("titles.opus")), QStringLiteral("Erste - Eins")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IcecastSource source(fixturePath(QString::fromLatin1(c.file)).toStdString(), {}, c.format);
        ASSERT_TRUE(source.start()) << source.error();
        // Only a format with codec arguments gets its title from setTitle(). For the others the
        // expected title has to come out of the stream itself.
        if (c.format.codec.size() > 0) {
            ASSERT_TRUE(source.setTitle(c.title.toStdString()));
        }
        startPlayer(station("Test FM", source.url()));
        pick(0);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(playing(form()));
        EXPECT_TRUE(titleContains(c.title + QStringLiteral("  > Test FM"), 12000)) << form().SongL->text().toStdString();
        EXPECT_EQ(form().bitrateL->text(), QStringLiteral("- "));

        source.stop();
        ASSERT_TRUE(waitUntil([&] { return form().radioState().verbindungsproblem; }, 15000));
        EXPECT_EQ(form().SongL->text(), QStringLiteral("Verbindungsproblem: Test FM"));
        ASSERT_TRUE(source.start()) << source.error();
        if (c.format.codec.size() > 0) {
            // The restarted source is given its title again, in the same order as before: start
            // first, then the title.
            ASSERT_TRUE(source.setTitle(c.title.toStdString()));
        }
        ASSERT_TRUE(waitUntil([&] { return playing(form()); }, 15000));
        EXPECT_FALSE(form().radioState().verbindungsproblem);
        // After the return only the station's part is checked, as the stream may be at another
        // title by then.
        EXPECT_TRUE(titleContains(QStringLiteral("> Test FM")));
        (*fx)->FormCloseQuery();
        // The next case starts with a new player and a new source, so no flag or counter carries
        // over.
        fx.reset();
    }
}

// AAC bytes under the wrong type play; what cannot be decoded is a connection problem, with
// nothing heard.
TEST_F(Radio, StreamsAreTakenByTheirBytesAndUndecodableOnesFailCleanly)
{
    Reply aac = mp3Stream();  // sent as audio/mpeg
    aac.body = readBytes(fixturePath(QStringLiteral("tone48k.aac")));
    server.set("/aac", aac);
    // Kind and status keep their defaults, so the complete body is sent with status 200 and only
    // the declared type and the bytes vary.
    auto whole = [&](const QByteArray& path, const QByteArray& type, const QByteArray& body) {
        Reply r;
        r.contentType = type;
        r.body = body;
        server.set(path, r);
    };
    const QByteArray noise = readBytes(fixturePath(QStringLiteral("noise.mp3"))).repeated(3);
    whole("/flac", "application/ogg", readBytes(fixturePath(QStringLiteral("flac.ogg"))));
    whole("/noise-aac", "audio/aac", noise);
    whole("/noise-ogg", "application/ogg", noise);
    // A playlist by its content, but the address does not end in .m3u, so it goes to the engine
    // and not to the downloader.
    whole("/hls", "application/vnd.apple.mpegurl", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nseg1.ts\n");
    whole("/video", "video/mp2t", readBytes(fixturePath(QStringLiteral("video.ts"))));
    // The order fixes the rows: the AAC station is row 0, so failing[i] is row i + 1.
    const QList<QByteArray> failing = {"/flac", "/noise-aac", "/noise-ogg", "/hls", "/video"};

    QByteArray stations = station("aac", server.url("/aac").toStdString());
    for (const QByteArray& path : failing)
        stations += station(path.mid(1), server.url(path).toStdString());
    startPlayer(stations);
    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    pick(0);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));
    runEventsFor(1500);
    const auto heard = capture.snapshot().tail(0.8);
    // The right pitch shows that the bytes were decoded as AAC despite the type sent, not merely
    // that a channel was running.
    EXPECT_NEAR(heard.frequency(), 440, 440 * 0.03);

    for (int i = 0; i < failing.size(); ++i) {
        SCOPED_TRACE(failing[i].constData());
        // The first failure already follows the good station played above.
        if (i > 0) {
            pick(0);  // a good station in between: each failure is reported afresh
            ASSERT_TRUE(settled());
            ASSERT_TRUE(playing(form()));
        }
        form().PlayB->click();  // stopped: what follows must stay silent
        // Times the pick together with the wait. The 12 s limit is stricter than the 20 s
        // settled() allows, so a slow failure is caught even though it ends.
        QElapsedTimer blocked;
        blocked.start();
        // The capture runs through the whole test, so its present length marks where this case
        // begins.
        const double before = capture.snapshot().seconds();
        pick(i + 1);
        ASSERT_TRUE(settled());
        EXPECT_LT(blocked.elapsed(), 12000);
        EXPECT_FALSE(playing(form()));
        form().radioTTimer();
        EXPECT_TRUE(form().radioState().verbindungsproblem);
        EXPECT_EQ(form().SongL->text(), QStringLiteral("Verbindungsproblem: ") + QString::fromLatin1(failing[i].mid(1)));
        // Keeps the capture going for 300 ms more, so there is sound data beyond the 0.3 s that
        // the slice leaves out.
        runEventsFor(300);
        const auto capture_ = capture.snapshot();
        // The first 0.3 s are left out, as the end of the good station may still be on its way to
        // the sink. With before at 10.0, the silence is checked from 10.3 to the end.
        EXPECT_TRUE(capture_.slice(before + 0.3, capture_.seconds()).isSilent());
    }
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

TEST_F(Radio, MouseAndKeysOnTheListsConnect)
{
    startPlayer(station("A", "http://127.0.0.1:9/a") + station("B", "http://127.0.0.1:9/b"));
    QListWidget* list = form().radiosenderLB;
    list->show();
    const QPoint rowB = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowB);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(form().verbindungsname(), QStringLiteral("B"));
    EXPECT_EQ(form().SongL->text(), QStringLiteral("verbinde.."));

    QTest::keyClick(list, Qt::Key_Up);  // moves the selection only
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(form().verbindungsname(), QStringLiteral("B"));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(form().verbindungsname(), QStringLiteral("A"));

    // Links: picked with the mouse or reached with the keys.
    form().senderP->show();
    form().sendertitelLB->addItems({QStringLiteral("Eins"), QStringLiteral("Zwei")});
    form().radioState().senderfileLB = QStringList{QStringLiteral("http://127.0.0.1:9/eins"), QStringLiteral("http://127.0.0.1:9/zwei")};
    const QPoint rowZwei = form().sendertitelLB->visualItemRect(form().sendertitelLB->item(1)).center();
    QTest::mouseClick(form().sendertitelLB->viewport(), Qt::LeftButton, {}, rowZwei);
    EXPECT_EQ(form().sender_url(), QStringLiteral("http://127.0.0.1:9/zwei"));
    EXPECT_EQ(form().verbindungsname(), QStringLiteral("http://127.0.0.1:9/zwei"));
    QTest::keyClick(form().sendertitelLB, Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return form().sender_url() == QStringLiteral("http://127.0.0.1:9/eins"); }));
    EXPECT_TRUE(form().radioT->isActive());
}

TEST_F(Radio, EnteringWithoutAStationLeavesTheSongPlayingUntilLeaving)
{
    startPlayer(station("A", "http://127.0.0.1:9/"));
    const QByteArray song = fixturePath(QStringLiteral("steps.mp3")).toUtf8();
    form().playbackState().songkanal = BASS_StreamCreateFile(false, song.constData(), 0, 0, BASS_STREAM_AUTOFREE);
    form().bass_kanal_play(form().songkanal(), Spielstatus::song);
    ASSERT_EQ(BASS_ChannelIsActive(form().songkanal()), BASS_ACTIVE_PLAYING);

    // Row -1 clears the selection, so there is no station for the mode change to connect to.
    form().radiosenderLB->setCurrentRow(-1);
    form().dasRadioB->click();
    EXPECT_TRUE(form().radiomodus());
    EXPECT_FALSE(form().radiosenderLB->isHidden());
    EXPECT_EQ(form().radiokanal(), 0u);
    EXPECT_EQ(form().playbackState().playbild, QStringLiteral("start"));
    // The mode has changed, but without a station to replace it the song must go on.
    EXPECT_EQ(BASS_ChannelIsActive(form().songkanal()), BASS_ACTIVE_PLAYING);

    form().dasRadioB->click();
    EXPECT_FALSE(form().radiomodus());
    // Paused, not stopped: an AUTOFREE channel would be freed by a stop, whereas a pause keeps the
    // handle and its position.
    EXPECT_EQ(BASS_ChannelIsActive(form().songkanal()), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(form().spielstatus(), Spielstatus::nichts);
}

}  // namespace

// logind announces sleep and waking; here a stand-in that owns logind's name on the test bus.
TEST_F(Radio, SleepLetsTheStationGoAndWakingConnectsItAtOnce)
{
    QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("logind"));
    ASSERT_TRUE(logind.isConnected()) << "needs the test session bus (tests/services.sh)";
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other"));
    auto announce = [](QDBusConnection& from, bool sleeping) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        ASSERT_TRUE(from.send(signal));
    };
    IcecastSource source(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(source.start()) << source.error();
    startPlayer(station("Test FM", source.url()));
    SleepWatch watch(QDBusConnection::sessionBus(), [&](bool sleeping) { form().schlaf_geaendert(sleeping); });
    ASSERT_TRUE(watch.watching());
    form().radiosenderLB->setCurrentRow(0);
    form().dasRadioB->click();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(playing(form()));
    const std::uint32_t before = form().radiokanal();

    // Anyone else's signal of that name counts for nothing.
    announce(other, true);
    runEventsFor(500);
    EXPECT_TRUE(playing(form()));
    EXPECT_EQ(form().radiokanal(), before);

    announce(logind, true);
    ASSERT_TRUE(waitUntil([&] { return !playing(form()); }, 3000)) << "the station was not let go";
    // Asleep, the watchdog does not connect it again.
    runEventsFor(3500);
    EXPECT_FALSE(playing(form()));
    EXPECT_EQ(form().radioState().radio_wartend, 0u);
    EXPECT_TRUE(form().radioT->isActive());

    announce(logind, false);
    EXPECT_TRUE(waitUntil([&] { return form().radioState().radio_wartend != 0 || playing(form()); }, 1000))
        << "waking did not connect the station";
    ASSERT_TRUE(settled());
    EXPECT_TRUE(playing(form()));
    EXPECT_NE(form().radiokanal(), before);
}
