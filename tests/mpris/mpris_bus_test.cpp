// The player's media-control interface on a private session bus, driven as a desktop drives
// it, with the window, the real engine and the sound server in this process.
#include "mpris_client.h"
#include "private_bus.h"

#include "engine.h"
#include "file_name.h"
#include "form_fixture.h"
#include "id3_tag.h"
#include "icecast_source.h"
#include "local_http_server.h"
#include "radio_test_support.h"
#include "shell/mpris_service.h"
#include "sink_capture.h"
#include "wait.h"

#include <QDBusObjectPath>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QScopeGuard>
#include <QUrl>
#include <QTemporaryDir>
#include <QUuid>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>

using testsupport::IcecastSource;
using testsupport::SinkCapture;

namespace {

// Drives the player's form through its media-control service over a private D-Bus, with form,
// service and client in one process. SetUp() starts the bus, and a test then calls startPlayer(),
// which builds the form, publishes the service and connects the client; form() and desktop() can
// be used from then on. Tests act through the client or directly on the form and compare the two
// sides. The client collects property changes and seeks in lists, which tests clear or index to
// tell new signals from old ones. Waits have to run the event loop, since the service answers from
// this process too.
bool isError(const QDBusMessage& reply) { return reply.type() != QDBusMessage::ReplyMessage; }

// The expected value is captured by copy, because the predicate may be called long after the
// caller's temporary is gone, as in a table of steps.
std::function<bool(const QVariant&)> equals(const QVariant& expected)
{
    return [expected](const QVariant& v) { return v == expected; };
}

// Compares the title alone, so other entries of the metadata may differ. Metadata without a title
// reads as an empty string and does not match a real title.
std::function<bool(const QVariant&)> titled(const QString& title)
{
    return [title](const QVariant& v) { return asMap(v).value(QStringLiteral("xesam:title")).toString() == title; };
}

// An absent entry, or one that is not an object path, gives an empty path. A comparison with the
// NoTrack path therefore also proves that the entry is there with the right type.
QString trackId(const QVariantMap& metadata)
{
    return metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
}

// What the desktop reads in each state: whether Play, Pause, Next and Previous would do
// something, the status and the track.
struct Shown {
    const char* state;
    const char* status;
    bool canPlay, canPause, canGoNext, canGoPrevious;
    QString title;  // "": no track
};

// Each test gets a bus, a form and a client of its own, so that no name, song or signal is carried
// over from the test before.
class MprisOnBus : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running, but TearDown() still runs; its
        // resets accept pointers that were not set yet.
        ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
        serviceBus = QDBusConnection::connectToBus(bus.address(), serviceName);
        ASSERT_TRUE(serviceBus.isConnected());
    }
    // The service goes before the form it was published for. The named connection is dropped last,
    // because Qt keeps it in a process-wide table until it is disconnected by name.
    void TearDown() override
    {
        service.reset();
        fx.reset();
        client.reset();
        QDBusConnection::disconnectFromBus(serviceName);
    }
    // Starts the player, optionally with a station list, and puts it on the bus.
    void startPlayer(const QByteArray& stations = {})
    {
        fx = std::make_unique<FormFixture>();
        // The block ends the QFile's life and so writes and closes the list before start() runs.
        // The list holds a name line and an address line for each station.
        if (!stations.isEmpty()) {
            QFile file(fx->dataPath(QStringLiteral("mp3.snd")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(stations);
        }
        fx->start();
        ASSERT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
        // A known starting volume: it reads as 1.0 over the bus, and sound captured from the sink
        // has its full level.
        form().volumeTB->setValue(100);
        service = MprisService::publish(form(), serviceBus);
        ASSERT_TRUE(service);
        // The client connects on its own instead of sharing serviceBus, so calls and signals
        // travel through the bus daemon as they would for a desktop.
        client = std::make_unique<MprisClient>(bus.address());
        ASSERT_TRUE(client->connected());
    }
    TForm1& form() { return fx->form(); }
    MprisClient& desktop() { return *client; }
    // A song as the playlist holds it, under a display name of the test's choosing.
    void addSong(const QString& fixture, const QString& name)
    {
        form().playlistState().zeilen.anhaengen(fixturePath(fixture), name);
        form().playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
    }
    // playsong() takes the list's current row, so the row has to be set first.
    void playRow(int row)
    {
        form().songLB->setCurrentRow(row);
        form().playsong();
    }
    // Counted in bytes of decoded sound: 44100 samples of 4 bytes make 176400 for a second. The
    // tests write their limits as 44100 * 4 times the seconds.
    std::uint64_t songPosition() { return BASS_ChannelGetPosition(form().songkanal()); }
    // Asks over the bus at each call, so it gives what a desktop would read now and not the last
    // change signalled.
    QString status() { return desktop().property(QStringLiteral("PlaybackStatus")).toString(); }
    void expectShown(const Shown& expected);

    // Declared first and so destroyed last: the bus daemon outlives the connections, the service
    // and the client that use it.
    PrivateBus bus;
    // Qt hands out an existing connection when a name is used again, so a random part keeps the
    // tests of one process apart.
    const QString serviceName = QStringLiteral("mpris-service-") + QUuid::createUuid().toString(QUuid::Id128);
    // QDBusConnection has no default constructor; this placeholder is replaced in SetUp().
    QDBusConnection serviceBus{QString()};
    std::unique_ptr<FormFixture> fx;
    std::unique_ptr<MprisService> service;
    std::unique_ptr<MprisClient> client;
};

TEST_F(MprisOnBus, PublishesThePlayerUnderItsNameOnlyOnce)
{
    startPlayer();
    // The well-known name must belong to the service's own connection, whose unique name
    // baseService() gives.
    EXPECT_EQ(desktop().owner(), serviceBus.baseService());

    const QVariantMap root = desktop().allProperties(kRootInterface);
    EXPECT_EQ(root.value(QStringLiteral("Identity")).toString(), QStringLiteral("MP3-PLAYER"));
    EXPECT_EQ(root.value(QStringLiteral("DesktopEntry")).toString(), QStringLiteral("mp3"));
    EXPECT_EQ(root.value(QStringLiteral("CanQuit")), QVariant(true));
    EXPECT_EQ(root.value(QStringLiteral("CanRaise")), QVariant(true));
    EXPECT_EQ(root.value(QStringLiteral("HasTrackList")), QVariant(false));
    EXPECT_EQ(root.value(QStringLiteral("SupportedUriSchemes")).toStringList(), QStringList{QStringLiteral("file")});
    const QStringList types = root.value(QStringLiteral("SupportedMimeTypes")).toStringList();
    for (const char* type : {"audio/mpeg", "audio/x-mpegurl", "audio/x-scpls"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type;

    const QVariantMap player = desktop().allProperties(kPlayerInterface);
    EXPECT_EQ(player.value(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(trackId(asMap(player.value(QStringLiteral("Metadata")))),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_EQ(player.value(QStringLiteral("Volume")).toDouble(), 1.0);
    // With no song and no station chosen, nothing can be done yet. CanControl below stays true all
    // the same, as it tells that the player can be controlled at all, not what would work now.
    for (const char* can : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"})
        EXPECT_EQ(player.value(QLatin1String(can)), QVariant(false)) << can;
    EXPECT_EQ(player.value(QStringLiteral("CanControl")), QVariant(true));

    // Another player on the same bus does not get the name; one without a bus gets nothing.
    const QString otherName = serviceName + QStringLiteral("-other");
    // A second connection name is needed here: under the first name Qt would return the connection
    // that already owns the player's name.
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), otherName);
    ASSERT_TRUE(other.isConnected());
    EXPECT_FALSE(MprisService::publish(form(), other));
    QDBusConnection::disconnectFromBus(otherName);
    const QString noBusName = serviceName + QStringLiteral("-none");
    EXPECT_FALSE(MprisService::publish(form(), QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), noBusName)));
    QDBusConnection::disconnectFromBus(noBusName);
    // The two refused attempts must leave the first service in place and answering.
    EXPECT_EQ(desktop().owner(), serviceBus.baseService());
    EXPECT_EQ(status(), QStringLiteral("Stopped"));
}

TEST_F(MprisOnBus, PlayPausePausesAndResumesTheSongThatPlays)
{
    startPlayer();
    addSong(QStringLiteral("steps.mp3"), QStringLiteral("Stufen"));
    // Capturing starts before the song does, so that the wait for the first sound cannot miss it.
    SinkCapture capture;
    ASSERT_TRUE(capture.start());
    playRow(0);
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("PlaybackStatus"), equals(QStringLiteral("Playing"))));
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("Metadata"), titled(QStringLiteral("Stufen"))));
    const QVariantMap meta = desktop().metadata();
    EXPECT_EQ(meta.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Stufen"));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:url")).toString(),
              QString::fromUtf8(QUrl::fromLocalFile(fixturePath(QStringLiteral("steps.mp3"))).toEncoded()));
    // The length is in microseconds: 20 s, give or take 0.1 s.
    EXPECT_NEAR(meta.value(QStringLiteral("mpris:length")).toLongLong(), 20000000, 100000);
    EXPECT_TRUE(trackId(meta).startsWith(QStringLiteral("/org/mpris/MediaPlayer2/mp3/")));
    EXPECT_TRUE(desktop().property(QStringLiteral("CanPause")).toBool());
    EXPECT_TRUE(desktop().property(QStringLiteral("CanSeek")).toBool());
    // "Playing" is signalled before anything is audible. Without this wait, the silence checked
    // after the pause could be the silence before the first sound.
    ASSERT_TRUE(waitUntil([&] { return capture.snapshot().firstSound() >= 0; }));

    ASSERT_FALSE(isError(desktop().call(QStringLiteral("PlayPause"))));
    // The form's own status is the same for a paused song as for no song, while the bus has to
    // tell "Paused" from "Stopped".
    EXPECT_EQ(form().spielstatus(), Spielstatus::nichts);
    EXPECT_EQ(form().playbackState().playbild, QStringLiteral("start"));
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("PlaybackStatus"), equals(QStringLiteral("Paused"))));
    EXPECT_EQ(trackId(desktop().metadata()), trackId(meta));
    const std::uint64_t paused = songPosition();
    // Of these 800 ms the last 400 are checked for silence; the first 400 leave time for sound
    // already on its way to the sink to run out.
    runEventsFor(800);
    EXPECT_TRUE(capture.snapshot().tail(0.4).isSilent());
    EXPECT_EQ(songPosition(), paused);

    ASSERT_FALSE(isError(desktop().call(QStringLiteral("PlayPause"))));
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("PlaybackStatus"), equals(QStringLiteral("Playing"))));
    // Sounding again through a whole stretch: the song's first tone, from where it was.
    ASSERT_TRUE(waitUntil([&] {
        const auto stretch = capture.snapshot().tail(0.5);
        // The first sound must lie within 10 ms of the stretch's start, so the half second no
        // longer begins with the pause.
        return stretch.firstSound() >= 0 && stretch.firstSound() < 0.01;
    }));
    // 3 % of 330 Hz allows 320.1 to 339.9 Hz.
    EXPECT_NEAR(capture.snapshot().tail(0.4).frequency(), 330, 330 * 0.03);
    // Both numbers are unsigned. Had the song restarted, its position would be below the paused
    // one, and the difference would wrap to a huge value and fail the test. Otherwise it may have
    // gone on by up to 3 s.
    EXPECT_LT(songPosition() - paused, std::uint64_t{44100 * 4 * 3});  // went on, did not restart
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

// A call that has nothing to do still gets a normal reply, not an error; whether it did something
// is read from the form and the status.
TEST_F(MprisOnBus, PlayPauseAndStopActOnlyWhenTheButtonWould)
{
    startPlayer();
    // Nothing to resume: the Play button is not pressed.
    for (const char* method : {"Play", "PlayPause", "Pause", "Stop"}) {
        ASSERT_FALSE(isError(desktop().call(QLatin1String(method)))) << method;
        EXPECT_EQ(form().playbackState().playbild, QStringLiteral("start")) << method;
        EXPECT_EQ(form().spielstatus(), Spielstatus::nichts) << method;
    }
    addSong(QStringLiteral("steps.mp3"), QStringLiteral("Stufen"));
    playRow(0);
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Play"))));
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);  // already playing: Play leaves it
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Pause"))));
    EXPECT_EQ(form().spielstatus(), Spielstatus::nichts);  // the Play button pauses
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Pause"))));
    EXPECT_EQ(status(), QStringLiteral("Paused"));  // paused already: Pause leaves it
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Play"))));
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);
    EXPECT_EQ(status(), QStringLiteral("Playing"));
}

// Stop ends playing: the song is paused at its start, and Play starts it from there. A
// paused song stops as well; a song moved away from the start reads "Paused" again.
TEST_F(MprisOnBus, StopStopsTheSongAndPlayStartsItFromTheBeginning)
{
    startPlayer();
    addSong(QStringLiteral("steps.mp3"), QStringLiteral("Stufen"));
    playRow(0);
    ASSERT_TRUE(waitUntil([&] { return songPosition() > 44100 * 4; }));  // 1 s in
    // The first round stops the song while it plays. It ends with Play, so the second round begins
    // with a playing song and pauses it first.
    for (const char* before : {"Playing", "Paused"}) {
        SCOPED_TRACE(before);
        if (QLatin1String(before) == QLatin1String("Paused")) {
            // The song already plays from the round before, so this call must leave it running;
            // the wait then brings it past its first second, which gives Stop something to rewind.
            ASSERT_FALSE(isError(desktop().call(QStringLiteral("Play"))));
            ASSERT_TRUE(waitUntil([&] { return songPosition() > 44100 * 4; }));
            ASSERT_FALSE(isError(desktop().call(QStringLiteral("Pause"))));
        }
        ASSERT_EQ(status(), QLatin1String(before));
        ASSERT_FALSE(isError(desktop().call(QStringLiteral("Stop"))));
        EXPECT_EQ(status(), QStringLiteral("Stopped"));
        EXPECT_EQ(desktop().property(QStringLiteral("Position")).toLongLong(), 0);
        EXPECT_EQ(songPosition(), 0u);
        EXPECT_EQ(form().posTB->value(), 0);
        EXPECT_EQ(form().playbackState().playbild, QStringLiteral("start"));
        EXPECT_TRUE(desktop().property(QStringLiteral("CanPlay")).toBool());
        // A song that was only rewound but still running would have moved on during this time.
        runEventsFor(400);
        EXPECT_EQ(songPosition(), 0u);

        ASSERT_FALSE(isError(desktop().call(QStringLiteral("Play"))));
        EXPECT_EQ(status(), QStringLiteral("Playing"));
        // 88200 bytes are half a second, enough for the time between Play and this read, but less
        // than the second the song had reached before Stop.
        EXPECT_LT(songPosition(), std::uint64_t{44100 * 4 / 2});  // from the beginning
    }
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Stop"))));
    form().posTBMouseDown();
    // Half of the slider's 1000 steps, so about 10 s into the song. Being away from the start is
    // what turns "Stopped" into "Paused".
    form().posTB->setValue(500);
    // The drag is ended by clearing the flag directly; posTBMouseUp() is not called here.
    form().playbackState().schieben = false;
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

TEST_F(MprisOnBus, PositionIsIntrospectedAsAPropertyWhoseChangesAreNotSignalled)
{
    startPlayer();
    const QDBusMessage reply = desktop().call(QStringLiteral("Introspect"), {}, QStringLiteral("org.freedesktop.DBus.Introspectable"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    QMap<QString, QString> emits;  // property: its EmitsChangedSignal annotation, "" when none
    QStringList properties;
    QXmlStreamReader xml(reply.arguments().value(0).toString());
    bool inPlayer = false;
    QString property;
    // The loop also ends on malformed XML. hasError() after it tells that case from a normal end,
    // so a truncated description cannot pass.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        const auto name = xml.name();
        const auto attribute = [&xml](const char* key) { return xml.attributes().value(QLatin1String(key)).toString(); };
        if (xml.isStartElement() && name == QLatin1String("interface"))
            inPlayer = attribute("name") == kPlayerInterface;
        else if (inPlayer && xml.isStartElement() && name == QLatin1String("property")) {
            // The name is kept until the property's end element and cleared there. An annotation
            // that belongs to a method or signal is thus not booked on the property before it.
            property = attribute("name");
            properties << property;
            emits[property] = QString();
        } else if (inPlayer && xml.isStartElement() && name == QLatin1String("annotation") && !property.isEmpty()
                   && attribute("name") == QLatin1String("org.freedesktop.DBus.Property.EmitsChangedSignal"))
            emits[property] = attribute("value");
        else if (xml.isEndElement() && name == QLatin1String("property"))
            property.clear();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // By the D-Bus convention "false" means that changes are not signalled, so a client has to
    // read the position when it wants it. No annotation, as for PlaybackStatus, stands for
    // signalled changes.
    EXPECT_EQ(emits.value(QStringLiteral("Position")), QStringLiteral("false"));
    EXPECT_EQ(emits.value(QStringLiteral("PlaybackStatus")), QString());
    // Every property the adaptor answers is introspected.
    const QVariantMap all = desktop().allProperties(kPlayerInterface);
    for (auto it = all.begin(); it != all.end(); ++it)
        EXPECT_TRUE(properties.contains(it.key())) << it.key().toStdString();
    // Together with the loop above this checks both directions: nothing is answered without being
    // described, and nothing is described that is not answered.
    EXPECT_EQ(properties.size(), all.size());
}

TEST_F(MprisOnBus, StationStartAndTitleChangeAreSignalled)
{
    ASSERT_TRUE(IcecastSource::available()) << "test services not running (tests/services.sh)";
    IcecastSource source(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(source.start()) << source.error();
    // Set before the player connects, so that the first title the station sends is already this
    // one.
    ASSERT_TRUE(source.setTitle("Erster - Titel"));
    startPlayer("Test FM\r\n" + QByteArray::fromStdString(source.url()) + "\r\n");
    EXPECT_TRUE(service->findChildren<QTimer*>().isEmpty()) << "changes are signalled as they come, not polled";
    form().radiosenderLB->setCurrentRow(0);

    form().dasRadioBClick();
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("PlaybackStatus"), equals(QStringLiteral("Playing"))));
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("Metadata"), titled(QStringLiteral("Titel"))))
        << desktop().metadata().value(QStringLiteral("xesam:title")).toString().toStdString();
    const QVariantMap meta = desktop().metadata();
    // The stream's title is split at " - ": "Erster - Titel" gives the artist "Erster" and the
    // title "Titel". The album entry carries the station's name.
    EXPECT_EQ(meta.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Erster")});
    EXPECT_EQ(meta.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Test FM"));
    // The title line holds more after the title, so the 14 characters of "Erster - Titel" are
    // compared and the rest is left open.
    EXPECT_EQ(form().SongL->text().left(14), QStringLiteral("Erster - Titel")) << "the title line keeps the whole title";
    EXPECT_EQ(meta.value(QStringLiteral("xesam:url")).toString(), QString::fromStdString(source.url()));
    // A live stream has no end: no length is published, seeking is off, and there is no next song.
    EXPECT_FALSE(meta.contains(QStringLiteral("mpris:length")));
    EXPECT_FALSE(desktop().property(QStringLiteral("CanSeek")).toBool());
    EXPECT_FALSE(desktop().property(QStringLiteral("CanGoNext")).toBool());

    ASSERT_TRUE(source.setTitle("Nur ein Titel"));
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("Metadata"), titled(QStringLiteral("Nur ein Titel"))));
    // Without the separator the whole text is the title. The artist entry must be gone, not left
    // over from the title before.
    EXPECT_FALSE(desktop().metadata().contains(QStringLiteral("xesam:artist")));
    EXPECT_EQ(trackId(desktop().metadata()), trackId(meta));  // the same stream

    // Pause stops a station as the Play button does.
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Pause"))));
    EXPECT_NE(BASS_ChannelIsActive(form().radiokanal()), BASS_ACTIVE_PLAYING);
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("PlaybackStatus"), equals(QStringLiteral("Stopped"))));
    EXPECT_TRUE(desktop().property(QStringLiteral("CanPlay")).toBool());  // a station is selected
    // The source is a local and is destroyed before TearDown() resets the form, so the form is
    // closed here while the station still runs.
    form().FormCloseQuery();
}

// What the window does by itself, not through the desktop, reaches the desktop as a signal of
// the property it changes (or a Seeked), with no timer reading the window over and over.
TEST_F(MprisOnBus, ChangesMadeInTheWindowAreSignalled)
{
    radiotest::LocalHttpServer server;  // a station that accepts and never answers
    radiotest::Reply silent;
    silent.kind = radiotest::Reply::Kind::Silent;
    server.set("/still", silent);
    startPlayer("Still\r\n" + server.url("/still") + "\r\n");
    EXPECT_TRUE(service->findChildren<QTimer*>().isEmpty());
    addSong(QStringLiteral("steps.mp3"), QStringLiteral("eins"));  // 20 s
    // Builds the wait now and runs it later. Name and predicate are copied into the inner lambda,
    // because the arguments given in the table are gone when a step is checked.
    auto change = [&](const char* name, std::function<bool(const QVariant&)> matches) {
        return [this, name, matches] { return desktop().waitForChange(QLatin1String(name), matches); };
    };
    // Looks for a Seeked signal with a position in microseconds from fromUs up to, but not
    // including, toUs. Other seeks in the list do no harm.
    auto seekedTo = [&](qlonglong fromUs, qlonglong toUs) {
        return [this, fromUs, toUs] {
            return waitUntil([&] {
                return std::any_of(desktop().seeks.begin(), desktop().seeks.end(),
                                   [&](qlonglong us) { return us >= fromUs && us < toUs; });
            }, 10000);
        };
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> signalled;
    };
    // The steps build on each other and cannot be reordered. The added row is what the step to the
    // next song needs; that song lasts 1 s, so its end comes without an action. Dragging to 500 of
    // 1000 in a 20 s song means 10 s, and the range of 9.9 to 12 s allows for playing on. In the
    // last step CanPlay follows from the selected station, though its server does not answer.
    const Step steps[] = {
        {"a song starts", [&] { playRow(0); }, change("Metadata", titled(QStringLiteral("eins")))},
        {"the Play button pauses", [&] { form().PlayBClick(); }, change("PlaybackStatus", equals(QStringLiteral("Paused")))},
        {"and plays on", [&] { form().PlayBClick(); }, change("PlaybackStatus", equals(QStringLiteral("Playing")))},
        {"the volume slider", [&] { form().volumeTB->setValue(40); }, change("Volume", equals(0.4))},
        {"a row after the song's", [&] { addSong(QStringLiteral("song_a.mp3"), QStringLiteral("kurz")); },
         change("CanGoNext", equals(true))},
        {"the position slider dragged",
         [&] {
             // Press, move and release in this order, as the mouse would do it; the jump is
             // expected once the slider is released.
             form().posTBMouseDown();
             form().posTB->setValue(500);
             form().posTBMouseUp();
         },
         seekedTo(9900000, 12000000)},
        {"schluss mode", [&] { form().schlussspielen(); }, change("CanSeek", equals(false))},
        {"schluss mode ends", [&] { form().schluss_loslassen(); }, change("CanSeek", equals(true))},
        {"the next song", [&] { form().vorBClick(); }, change("Metadata", titled(QStringLiteral("kurz")))},
        {"its end", [] {}, change("PlaybackStatus", equals(QStringLiteral("Stopped")))},
        {"radio mode, a station selected",
         [&] {
             form().radiosenderLB->setCurrentRow(0);
             form().dasRadioBClick();
         },
         change("CanPlay", equals(true))},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Cleared before the action, so that a signal left from an earlier step cannot satisfy
        // this one.
        desktop().changes.clear();
        desktop().seeks.clear();
        step.act();
        EXPECT_TRUE(step.signalled());
    }
    form().FormCloseQuery();
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

// A station that sends a new title after every 16 bytes of its audio, a thousand a second:
// the desktop is told of far fewer titles than came, its reads are answered meanwhile, and
// the last title ends up on the desktop, the title line and the tray tip.
TEST_F(MprisOnBus, AFloodOfTitlesEndsWithTheLastTitleShownWhileReadsAreAnswered)
{
    // At 16 bytes of audio for each title, 8000 titles cover 128000 bytes, about 8 s of sound.
    constexpr int kTitles = 8000;
    radiotest::LocalHttpServer server;
    radiotest::Reply flood;
    flood.kind = radiotest::Reply::Kind::Stream;
    flood.body = radiotest::readBytes(fixturePath(QStringLiteral("tone.mp3")));
    flood.metaInterval = 16;
    flood.metaOnce = true;
    // The numbers run from 0 to 7999, so a title shown tells how far the flood has come, and the
    // last one can be recognised.
    for (int i = 0; i < kTitles; ++i)
        flood.metaBlocks << radiotest::streamTitleMeta("Titel " + QByteArray::number(i));
    server.set("/flut", flood);
    startPlayer("Flut\r\n" + server.url("/flut") + "\r\n");
    form().radiosenderLB->setCurrentRow(0);
    form().dasRadioBClick();

    const QString last = QStringLiteral("Titel %1").arg(kTitles - 1);
    QElapsedTimer flooding;
    flooding.start();
    int reads = 0;
    int failed = 0;
    // Each turn makes two reads over the bus. They are the load under which the player must keep
    // answering, and the second one also detects the last title.
    const bool arrived = waitUntil([&] {
        ++reads;
        if (!desktop().property(QStringLiteral("PlaybackStatus")).isValid())
            ++failed;
        return desktop().metadata().value(QStringLiteral("xesam:title")).toString() == last;
    }, 60000);
    // Taken before the other checks, so that their waiting does not raise the number of titles
    // allowed below.
    const qint64 floodMs = flooding.elapsed();
    ASSERT_TRUE(arrived) << desktop().metadata().value(QStringLiteral("xesam:title")).toString().toStdString();
    EXPECT_EQ(failed, 0) << "of " << reads << " reads";
    // The space after the title makes sure that the number ends there; the station's name closes
    // the line.
    EXPECT_TRUE(waitUntil([&] { return form().SongL->text().startsWith(last + u' ') && form().SongL->text().endsWith(QStringLiteral("> Flut")); }))
        << form().SongL->text().toStdString();
    EXPECT_TRUE(form().trayicon()->toolTip().startsWith(last)) << form().trayicon()->toolTip().toStdString();
    // Changes of other properties are left out, since the limit is for titles alone.
    const auto told = std::count_if(desktop().changes.begin(), desktop().changes.end(),
                                    [](const QVariantMap& c) { return c.contains(QStringLiteral("Metadata")); });
    // About ten titles a second (a timer may end 5 % early), and the station's start.
    EXPECT_LE(told, floodMs / 90 + 5) << told << " titles told in " << floodMs << " ms";
    form().FormCloseQuery();
}

// Reads the properties in a single call, so that the values belong to one moment; single reads
// could straddle a change of state.
void MprisOnBus::expectShown(const Shown& e)
{
    SCOPED_TRACE(e.state);
    const QVariantMap p = desktop().allProperties(kPlayerInterface);
    EXPECT_EQ(p.value(QStringLiteral("PlaybackStatus")).toString(), QLatin1String(e.status));
    EXPECT_EQ(p.value(QStringLiteral("CanPlay")).toBool(), e.canPlay);
    EXPECT_EQ(p.value(QStringLiteral("CanPause")).toBool(), e.canPause);
    EXPECT_EQ(p.value(QStringLiteral("CanGoNext")).toBool(), e.canGoNext);
    EXPECT_EQ(p.value(QStringLiteral("CanGoPrevious")).toBool(), e.canGoPrevious);
    const QVariantMap meta = asMap(p.value(QStringLiteral("Metadata")));
    // An empty title in the expectation stands for no track, which is published as the NoTrack id
    // and not as missing metadata.
    if (e.title.isEmpty())
        EXPECT_EQ(trackId(meta), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    else
        EXPECT_EQ(meta.value(QStringLiteral("xesam:title")).toString(), e.title);
}

TEST_F(MprisOnBus, EachStateOfASongIsToldAsItIs)
{
    startPlayer();
    addSong(QStringLiteral("steps.mp3"), QStringLiteral("Stufen"));
    addSong(QStringLiteral("song_a.mp3"), QStringLiteral("Kurz"));  // 1 s
    playRow(0);
    expectShown({"first song playing", "Playing", true, true, true, false, QStringLiteral("Stufen")});
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Pause"))));
    // While paused, Next and Previous are off although a second row exists; they depend on a
    // playing song, not on the list alone.
    expectShown({"paused", "Paused", true, true, false, false, QStringLiteral("Stufen")});
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("PlayPause"))));
    expectShown({"resumed", "Playing", true, true, true, false, QStringLiteral("Stufen")});
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Next"))));
    // This song lasts 1 s, so the state has to be read right after Next.
    expectShown({"last song playing", "Playing", true, true, false, true, QStringLiteral("Kurz")});
    // The position timer's next tick notes the end.
    ASSERT_TRUE(waitUntil([&] { return status() == QLatin1String("Stopped") && form().spielstatus() == Spielstatus::nichts; }, 10000));
    expectShown({"ended", "Stopped", false, false, false, false, QString()});
    // An ended song leaves nothing to resume, in contrast to a stopped one, which Play starts
    // again.
    for (const char* method : {"Play", "PlayPause"}) {
        ASSERT_FALSE(isError(desktop().call(QLatin1String(method))));
        EXPECT_EQ(status(), QStringLiteral("Stopped")) << method;
    }
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

// A station of the list, a link of a playlist argument, and radio mode with nothing to play:
// Pause from the desktop stops what plays, and Play connects again what it stopped.
TEST_F(MprisOnBus, EachStateOfTheRadioIsToldAsItIsAndPlayResumesWhatPauseStopped)
{
    ASSERT_TRUE(IcecastSource::available()) << "test services not running (tests/services.sh)";
    // Two sources with the same sound but different addresses: the published address tells which
    // of them plays.
    IcecastSource station(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    IcecastSource link(fixturePath(QStringLiteral("tone.mp3")).toStdString());
    ASSERT_TRUE(station.start()) << station.error();
    ASSERT_TRUE(link.start()) << link.error();
    ASSERT_TRUE(station.setTitle("Sender - Lied"));
    ASSERT_TRUE(link.setTitle("Verweis"));
    startPlayer("Test FM\r\n" + QByteArray::fromStdString(station.url()) + "\r\n");
    // Status and address are checked together, so that "Playing" cannot be credited to the wrong
    // source.
    auto playing = [&](const std::string& url) {
        return waitUntil([&] {
            return status() == QLatin1String("Playing")
                && desktop().metadata().value(QStringLiteral("xesam:url")).toString() == QString::fromStdString(url);
        }, 15000);
    };

    // Row -1 clears the selection, so radio mode begins with nothing to connect to.
    form().radiosenderLB->setCurrentRow(-1);
    form().dasRadioBClick();
    ASSERT_TRUE(form().radiomodus());
    expectShown({"radio, nothing selected", "Stopped", false, false, false, false, QString()});
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Play"))));
    // A value of 0 means that no connection is under way; Play must not have started one.
    EXPECT_EQ(form().radioState().radio_wartend, 0u) << "nothing to connect";

    form().radiosenderLB->setCurrentRow(0);
    expectShown({"radio, a station selected", "Stopped", true, false, false, false, QString()});
    // Round 0 uses Play and Pause, round 1 uses PlayPause for both, so each way of resuming
    // follows a stop.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(isError(desktop().call(QLatin1String(round == 0 ? "Play" : "PlayPause"))));
        ASSERT_TRUE(playing(station.url()));
        // The title may arrive after the status, so it is awaited before the whole state is
        // compared.
        ASSERT_TRUE(waitUntil([&] { return desktop().metadata().value(QStringLiteral("xesam:title")) == QStringLiteral("Lied"); }));
        expectShown({"station playing", "Playing", true, true, false, false, QStringLiteral("Lied")});
        ASSERT_FALSE(isError(desktop().call(QLatin1String(round == 0 ? "Pause" : "PlayPause"))));
        expectShown({"station stopped", "Stopped", true, false, false, false, QString()});
    }

    QTemporaryDir dir;
    const QString pls = dir.filePath(QStringLiteral("links.pls"));
    QFile file(pls);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[playlist]\nNumberOfEntries=1\nFile1=" + QByteArray::fromStdString(link.url()) + "\nTitle1=Verweis\n");
    // Closing writes the buffered text out, so the form finds the complete playlist when it opens
    // the file.
    file.close();
    // With no station selected, Play can go back only to the link that Pause stopped, not to the
    // station of the first part.
    form().radiosenderLB->setCurrentRow(-1);
    form().WMCopyData(pls);
    // The first round plays the link as the playlist gave it. The Play at its end starts the
    // connection that the second round waits for.
    for (const char* round : {"given", "resumed"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(playing(link.url()));
        ASSERT_TRUE(waitUntil([&] { return desktop().metadata().value(QStringLiteral("xesam:title")) == QStringLiteral("Verweis"); }));
        expectShown({"link playing", "Playing", true, true, false, false, QStringLiteral("Verweis")});
        ASSERT_FALSE(isError(desktop().call(QStringLiteral("Pause"))));
        expectShown({"link stopped", "Stopped", true, false, false, false, QString()});
        ASSERT_FALSE(isError(desktop().call(QStringLiteral("Play"))));
    }
    EXPECT_EQ(form().sender_url(), QString::fromStdString(link.url()));
    form().FormCloseQuery();
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

// The ID3v2 tag gives the desktop a song's title, artist, album, number and picture, the
// ID3v1 tag what it has; the picture is written once to a file only the user reads. The
// address names the file's bytes, UTF-8 or not.
TEST_F(MprisOnBus, ASongsTagsArePublishedAndItsAddressNamesItsBytes)
{
    using namespace testsupport;
    QTemporaryDir cache;
    QTemporaryDir songs;
    // Set before the player starts, so that the picture lands in this test's folder and not in the
    // user's cache.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // The PNG signature followed by 300 filler bytes. It is no complete image, so the test relies
    // on the bytes being passed on unchanged and not decoded.
    const QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'p');
    const QByteArray folder = QFile::encodeName(songs.path());
    const QString tone = fixturePath(QStringLiteral("tone.mp3"));
    // The bytes FF and FE do not occur in UTF-8, so the name is kept as a QByteArray. The escape
    // \xfe ends because "n" is no hex digit; a letter from a to f there would be read as part of
    // it.
    const QByteArray v2 = folder + "/bad\xff\xfename.mp3";
    const QByteArray v1 = folder + "/alt.mp3";
    const QByteArray samePicture = folder + "/zweites.mp3";
    ASSERT_TRUE(testsupport::writeTaggedCopy(tone, v2, id3v2Tag({id3Text("TIT2", QStringLiteral("Titel im Tag")),
        id3Text("TPE1", QStringLiteral("Künstlerin")), id3Text("TALB", QStringLiteral("Das Album")),
        id3Text("TRCK", QStringLiteral("3/12")), id3Picture(picture)})));
    ASSERT_TRUE(testsupport::writeTaggedCopy(tone, v1, {}, id3v1Tag("Alter Titel", "Alte Band", "Altes Album", 7)));
    ASSERT_TRUE(testsupport::writeTaggedCopy(tone, samePicture, id3v2Tag({id3Text("TIT2", QStringLiteral("Noch ein Titel")), id3Picture(picture)})));
    startPlayer();
    const QByteArray written[] = {v2, v1, samePicture};
    // QTemporaryDir cannot remove a name that is not UTF-8.
    const auto removeSongs = qScopeGuard([&] {
        for (const QByteArray& song : written)
            ::unlink(song.constData());
    });
    for (const QByteArray& song : written) {
        // The list holds the same name for the three songs, so a title that differs from it must
        // have come from the tag.
        form().playlistState().zeilen.anhaengen(fileNameText(song), QStringLiteral("Name in der Liste"));
        form().playlistState().zeilen.laut_anhaengen(QStringLiteral("30"));
    }

    playRow(0);
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("Metadata"), titled(QStringLiteral("Titel im Tag"))))
        << desktop().metadata().value(QStringLiteral("xesam:title")).toString().toStdString();
    QVariantMap meta = desktop().metadata();
    // The folder is encoded as usual, while the two odd bytes must appear as %FF%FE. Passing the
    // name through Unicode text would have replaced them.
    EXPECT_EQ(meta.value(QStringLiteral("xesam:url")).toString().toStdString(),
              (QUrl::fromLocalFile(songs.path()).toEncoded() + "/bad%FF%FEname.mp3").toStdString());
    EXPECT_EQ(meta.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Künstlerin")});
    EXPECT_EQ(meta.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Das Album"));
    // The tag says "3/12", the third of twelve; the number before the slash is published.
    EXPECT_EQ(meta.value(QStringLiteral("xesam:trackNumber")), QVariant(3));
    EXPECT_NEAR(meta.value(QStringLiteral("mpris:length")).toLongLong(), 3000000, 100000);
    const QUrl art(meta.value(QStringLiteral("mpris:artUrl")).toString());
    ASSERT_TRUE(art.isLocalFile()) << art.toString().toStdString();
    const QString pictureFile = art.toLocalFile();
    // The slash is part of the comparison, so a neighbouring folder whose name begins alike does
    // not count.
    EXPECT_TRUE(pictureFile.startsWith(cache.path() + u'/')) << pictureFile.toStdString();
    QFile cached(pictureFile);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), picture);
    struct stat first {};
    ASSERT_EQ(::stat(QFile::encodeName(pictureFile).constData(), &first), 0);
    // Read and write for the owner and nothing for the group or others.
    EXPECT_EQ(first.st_mode & 0777, 0600u);

    playRow(1);
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("Metadata"), titled(QStringLiteral("Alter Titel"))));
    meta = desktop().metadata();
    EXPECT_EQ(meta.value(QStringLiteral("xesam:artist")).toStringList(), QStringList{QStringLiteral("Alte Band")});
    EXPECT_EQ(meta.value(QStringLiteral("xesam:album")).toString(), QStringLiteral("Altes Album"));
    EXPECT_EQ(meta.value(QStringLiteral("xesam:trackNumber")), QVariant(7));
    // This song has no picture, and the one of the song before must not stay in its metadata.
    EXPECT_FALSE(meta.contains(QStringLiteral("mpris:artUrl")));

    playRow(2);
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("Metadata"), titled(QStringLiteral("Noch ein Titel"))));
    // A different song with the same picture bytes gets the same address, so the file follows from
    // the picture and not from the song.
    EXPECT_EQ(desktop().metadata().value(QStringLiteral("mpris:artUrl")).toString(), art.toString());
    struct stat again {};
    ASSERT_EQ(::stat(QFile::encodeName(pictureFile).constData(), &again), 0);
    // A file replaced by a new one would have another inode number. The count below also rules out
    // a second copy beside it.
    EXPECT_EQ(again.st_ino, first.st_ino) << "the picture was written again";
    EXPECT_EQ(QDir(QFileInfo(pictureFile).path()).entryList(QDir::Files).size(), 1);
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

TEST_F(MprisOnBus, PropertiesAnswerWhileAStationConnects)
{
    radiotest::LocalHttpServer server;  // accepts and never answers
    radiotest::Reply silent;
    silent.kind = radiotest::Reply::Kind::Silent;
    server.set("/silent", silent);
    startPlayer("Still\r\n" + server.url("/silent") + "\r\n");
    form().radiosenderLB->setCurrentRow(0);
    form().dasRadioBClick();
    // The request has reached the server, so from here on the player is waiting for an answer that
    // does not come.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount("/silent") == 1; }));

    EXPECT_EQ(desktop().property(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Stopped")));
    // Still pending after the read above: the read was answered during the wait and did not sit it
    // out.
    EXPECT_NE(form().radioState().radio_wartend, 0u) << "the connection should still be under way";
    form().FormCloseQuery();
}

TEST_F(MprisOnBus, OpenUriAddsTheSongAndPlaysIt)
{
    startPlayer();
    const QString song = fixturePath(QStringLiteral("steps.mp3"));
    // The address goes over the bus percent-encoded, as a desktop sends it; the next checks expect
    // the plain path in the playlist.
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("OpenUri"), {QString::fromUtf8(QUrl::fromLocalFile(song).toEncoded())})));
    ASSERT_EQ(form().songLB->count(), 1);
    EXPECT_EQ(form().playlist().pfade().value(0), song);
    // The title expected is the file's name without its extension.
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("Metadata"), titled(QStringLiteral("steps"))));
    EXPECT_EQ(status(), QStringLiteral("Playing"));
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);

    // Anything but a local song or playlist is refused and changes nothing.
    for (const char* uri : {"http://127.0.0.1:9/x.mp3", "/etc/passwd", "steps.mp3", ""}) {
        const QDBusMessage reply = desktop().call(QStringLiteral("OpenUri"), {QString::fromUtf8(uri)});
        ASSERT_TRUE(isError(reply)) << uri;
        // A web address, a bare path, a relative name and an empty text get the same error name,
        // so a caller can tell a bad argument from a failure of the player.
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << uri;
    }
    EXPECT_EQ(form().songLB->count(), 1);
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

TEST_F(MprisOnBus, NextAndPreviousActOnlyWhileASongPlays)
{
    startPlayer();
    // Three rows with the same 20 s song: the display names tell them apart, and none ends during
    // the test.
    for (const char* name : {"eins", "zwei", "drei"})
        addSong(QStringLiteral("steps.mp3"), QLatin1String(name));
    playRow(0);
    EXPECT_TRUE(desktop().property(QStringLiteral("CanGoNext")).toBool());
    EXPECT_FALSE(desktop().property(QStringLiteral("CanGoPrevious")).toBool());

    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Next"))));
    // Checked without waiting, since the song has to be changed by the time the call is answered.
    EXPECT_EQ(form().songLB->currentRow(), 1);
    EXPECT_EQ(desktop().metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("zwei"));
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Next"))));
    EXPECT_EQ(form().songLB->currentRow(), 2);
    EXPECT_FALSE(desktop().property(QStringLiteral("CanGoNext")).toBool());
    EXPECT_TRUE(desktop().property(QStringLiteral("CanGoPrevious")).toBool());
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Next"))));  // the last row: nothing
    EXPECT_EQ(form().songLB->currentRow(), 2);
    // From the middle row both directions work again; the title shows that the row was really
    // played and not just selected.
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Previous"))));
    EXPECT_EQ(form().songLB->currentRow(), 1);
    EXPECT_EQ(desktop().metadata().value(QStringLiteral("xesam:title")).toString(), QStringLiteral("zwei"));

    // Paused: the buttons do nothing, and say so.
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("PlayPause"))));
    EXPECT_FALSE(desktop().property(QStringLiteral("CanGoNext")).toBool());
    EXPECT_FALSE(desktop().property(QStringLiteral("CanGoPrevious")).toBool());
    for (const char* method : {"Next", "Previous"}) {
        ASSERT_FALSE(isError(desktop().call(QLatin1String(method))));
        EXPECT_EQ(form().songLB->currentRow(), 1) << method;
    }
    EXPECT_EQ(status(), QStringLiteral("Paused"));
}

TEST_F(MprisOnBus, SeekAndSetPositionMoveTheSongAsTheSliderDoes)
{
    startPlayer();
    addSong(QStringLiteral("steps.mp3"), QStringLiteral("Stufen"));
    playRow(0);
    const QString id = trackId(desktop().metadata());
    auto position = [&] { return desktop().property(QStringLiteral("Position")).toLongLong(); };
    // The track has to travel as an object path, since a plain string is another D-Bus type and
    // would be refused.
    auto setPosition = [&](const QString& track, qlonglong us) {
        return desktop().call(QStringLiteral("SetPosition"), {QVariant::fromValue(QDBusObjectPath(track)), us});
    };

    ASSERT_FALSE(isError(setPosition(id, 12000000)));
    // 12 of 20 s is 0.6 of the song, so step 600 of the slider's 1000.
    EXPECT_EQ(form().posTB->value(), 600);
    // A jump may land slightly early, so 50 ms below the target are allowed. The 3 s above it
    // cover the time the song plays on before it is read.
    EXPECT_GE(position(), 12000000 - 50000);
    EXPECT_LT(position(), 15000000);
    EXPECT_EQ(form().spielstatus(), Spielstatus::song);
    EXPECT_TRUE(BASS_ChannelIsActive(form().songkanal()) == BASS_ACTIVE_PLAYING);
    ASSERT_TRUE(waitUntil([&] { return !desktop().seeks.isEmpty(); }));
    EXPECT_GE(desktop().seeks.last(), 12000000 - 50000);
    EXPECT_LT(desktop().seeks.last(), 15000000);

    // Ten seconds back from where it plays now.
    const qlonglong from = position();
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Seek"), {qlonglong(-10000000)})));
    EXPECT_GE(position(), from - 10000000 - 50000);
    EXPECT_LT(position(), from - 10000000 + 3000000);

    // Another track's id, or a place outside the song, leaves the song where it is.
    const qlonglong before = position();
    // Three cases: a foreign id with a valid place, a place before the start, and 21 s in a song
    // of 20 s. They are answered without an error, so the position is what shows that nothing
    // jumped.
    for (auto [track, us] : {std::pair{QStringLiteral("/org/mpris/MediaPlayer2/mp3/song/0"), qlonglong(15000000)},
                             std::pair{id, qlonglong(-1)}, std::pair{id, qlonglong(21000000)}}) {
        ASSERT_FALSE(isError(setPosition(track, us)));
        EXPECT_GE(position(), before) << track.toStdString() << ' ' << us;
        EXPECT_LT(position(), before + 3000000) << track.toStdString() << ' ' << us;
    }

    // The slider moved by hand is a jump too.
    const qsizetype seeksBefore = desktop().seeks.size();
    form().posTBMouseDown();
    form().posTB->setValue(250);
    form().posTBMouseUp();
    EXPECT_TRUE(waitUntil([&] {
        const QList<qlonglong> later = desktop().seeks.mid(seeksBefore);
        // Step 250 of 1000 is 5 s into the song; 50 ms early and 3 s late are allowed.
        return std::any_of(later.begin(), later.end(), [](qlonglong us) { return us >= 4950000 && us < 8000000; });
    }));

    // The extremes of the offset neither overflow nor leave the song.
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Seek"), {std::numeric_limits<qlonglong>::min()})));
    EXPECT_EQ(form().posTB->value(), 0);
    EXPECT_LT(position(), 3000000);

    // A paused song moves and stays paused.
    form().PlayBClick();
    ASSERT_FALSE(isError(setPosition(id, 15000000)));
    // A paused song does not move on, so the place is checked closely on both sides, unlike the
    // checks made while it plays.
    EXPECT_NEAR(position(), 15000000, 100000);
    EXPECT_EQ(status(), QStringLiteral("Paused"));
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Seek"), {std::numeric_limits<qlonglong>::max()})));
    EXPECT_EQ(form().posTB->value(), 1000);
    // Even at its end the paused song is neither ended nor left for another one.
    EXPECT_EQ(status(), QStringLiteral("Paused"));
}

TEST_F(MprisOnBus, VolumeReadsAndMovesTheVolumeSlider)
{
    startPlayer();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Values that are not finite numbers leave the volume where the case before put it.
    const std::pair<double, int> cases[] = {{0.5, 50}, {0.333, 33}, {1.7, 100},  {0.0, 20},  {-1.0, 20},
                                            {0.2, 20}, {1.0, 100},  {0.6, 60},   {nan, 60},  {inf, 60},
                                            {-inf, 60}, {-1e308, 20}, {0.45, 45}, {1e308, 100}};
    for (auto [value, slider] : cases) {
        ASSERT_FALSE(isError(desktop().setProperty(QStringLiteral("Volume"), value))) << value;
        EXPECT_EQ(form().volumeTB->value(), slider) << value;
        EXPECT_EQ(form().playbackState().lautstaerke, slider) << value;
        // What is read back is the slider's whole step and not the value written: 0.333 reads as
        // 0.33, and 0.0 as 0.2.
        EXPECT_DOUBLE_EQ(desktop().property(QStringLiteral("Volume")).toDouble(), slider / 100.0) << value;
    }
    // The slider moved by hand is signalled.
    form().leisermachen();
    ASSERT_TRUE(desktop().waitForChange(QStringLiteral("Volume"), equals(0.98)));
}

TEST_F(MprisOnBus, RaiseShowsTheWindowFromTheTray)
{
    startPlayer();
    form().show();
    form().TaskbarLClick();
    // Makes sure that the window is really hidden; otherwise Raise would pass without doing
    // anything.
    ASSERT_FALSE(form().isVisible());
    ASSERT_FALSE(isError(desktop().call(QStringLiteral("Raise"), {}, kRootInterface)));
    EXPECT_TRUE(form().isVisible());
}

TEST_F(MprisOnBus, OddCallsAreRefusedAndThePlayerGoesOn)
{
    startPlayer();
    addSong(QStringLiteral("steps.mp3"), QStringLiteral("Stufen"));
    playRow(0);
    struct Call {
        const char* method;
        QVariantList args;
    };
    // Wrong type, missing argument, a string where an object path is due, a number for an address,
    // one argument too many, and a method that does not exist.
    const Call calls[] = {
        {"Seek", {QStringLiteral("weit")}},
        {"Seek", {}},
        {"SetPosition", {QStringLiteral("/x"), qlonglong(0)}},
        {"OpenUri", {42}},
        {"OpenUri", {QStringLiteral("a"), QStringLiteral("b")}},
        {"Rewind", {}},
    };
    for (const Call& c : calls)
        EXPECT_TRUE(isError(desktop().call(QLatin1String(c.method), c.args))) << c.method;
    EXPECT_TRUE(isError(desktop().setProperty(QStringLiteral("Volume"), QStringLiteral("laut"))));
    // Identity can be read but not written, so even a value of the right type is refused.
    EXPECT_TRUE(isError(desktop().setProperty(QStringLiteral("Identity"), QStringLiteral("x"), kRootInterface)));
    // Unlike the writes above, this one is accepted without an error, but the rate stays at 1.0.
    ASSERT_FALSE(isError(desktop().setProperty(QStringLiteral("Rate"), 2.0)));
    EXPECT_EQ(desktop().property(QStringLiteral("Rate")).toDouble(), 1.0);

    EXPECT_EQ(status(), QStringLiteral("Playing"));
    // Still one row: the refused OpenUri calls have added nothing to the list.
    EXPECT_EQ(form().songLB->count(), 1);
    EXPECT_TRUE(fx->errors.isEmpty()) << fx->errors.join(u'\n').toStdString();
}

}  // namespace
