// The global hot keys through a stand-in desktop portal on a private session bus: the player
// opens a session, binds its three shortcuts, and runs the hot keys' actions on Activated.
#include "private_bus.h"

#include "../playback/playback_helpers.h"
#include "shell/portal_shortcuts.h"
#include "sink_capture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>

using testsupport::defaultSinkMuted;
using testsupport::setDefaultSinkMuted;

namespace {
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Answers CreateSession and BindShortcuts as a desktop portal does: the reply names the
// request object, whose Response signal follows.
class StandInPortal : public QDBusVirtualObject {
public:
    explicit StandInPortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    QString introspect(const QString&) const override { return {}; }
    // Returning false leaves the message unhandled, and Qt then answers the caller with an error.
    // Both supported methods share one course: work out the request path, fill the results, reply,
    // and send Response afterwards.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != kInterface)
            return false;
        const QList<QVariant> args = message.arguments();
        // The options map is the last argument of both methods, though their argument counts
        // differ.
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(args.size() - 1));
        // Builds the path as the portal interface lays it down, so the caller can know it before
        // the reply. Sender ":1.42" with handle_token "t" gives
        // /org/freedesktop/portal/desktop/request/1_42/t; a colon or dot is not allowed in an
        // object path.
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString request = kPortalPath + QStringLiteral("/request/") + sender + u'/'
            + options.value(QStringLiteral("handle_token")).toString();
        QVariantMap results;
        if (message.member() == QLatin1String("CreateSession")) {
            session = kPortalPath + QStringLiteral("/session/") + sender + u'/'
                + options.value(QStringLiteral("session_handle_token")).toString();
            results.insert(QStringLiteral("session_handle"), session);
        } else if (message.member() == QLatin1String("BindShortcuts")) {
            boundSession = args.value(0).value<QDBusObjectPath>().path();
            // The list arrives still marshalled as a QDBusArgument and is unpacked here by the
            // stream operators of PortalShortcut.
            qvariant_cast<QDBusArgument>(args.value(1)) >> bound;
        } else {
            return false;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        // The zero timer puts the signal behind the reply, after this method has returned. The
        // path and results are therefore captured by value.
        QTimer::singleShot(0, [this, request, results] {
            auto signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"),
                                                     QStringLiteral("Response"));
            // Response code 0 means success; for BindShortcuts the results stay empty.
            signal << 0u << results;
            bus_.send(signal);
        });
        return true;
    }

    QString session;
    QString boundSession;
    QList<PortalShortcut> bound;

private:
    QDBusConnection bus_;
};

// The arguments are session, shortcut id, timestamp and options. The signal has no destination, so
// the bus passes it to every peer whose match rule fits, and the receiver has to check sender and
// session itself.
QDBusMessage activated(const QString& session, const QString& id)
{
    auto signal = QDBusMessage::createSignal(kPortalPath, kInterface, QStringLiteral("Activated"));
    signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(0) << QVariantMap();
    return signal;
}

class PortalHotKeys : public testing::Test {
protected:
    void SetUp() override
    {
        PortalShortcuts::registerTypes();
        ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
        // connectToBus returns the existing connection when a name is already in use, so each
        // fixture makes its names unique with a UUID.
        portalBus = QDBusConnection::connectToBus(bus.address(), portalName);
        playerBus = QDBusConnection::connectToBus(bus.address(), playerName);
        ASSERT_TRUE(portalBus.isConnected() && playerBus.isConnected());
        portal = std::make_unique<StandInPortal>(portalBus);
        // The object is registered before the service name, so a caller that finds the name also
        // finds the object.
        ASSERT_TRUE(portalBus.registerVirtualObject(kPortalPath, portal.get()));
        ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        // Muting first proves that the unmuted sink seen later is the work of the start.
        ASSERT_TRUE(setDefaultSinkMuted(true));
        fx.start();  // unmutes
        ASSERT_TRUE(fx.errors.isEmpty()) << fx.errors.join(u'\n').toStdString();
        form().hotkeys_freigeben();
        form().portal_hotkeys_anmelden(playerBus);
        // bound fills only when BindShortcuts arrives, so this wait covers the exchange up to that
        // call.
        ASSERT_TRUE(waitUntil([&] { return !portal->bound.isEmpty(); }, 10000)) << "no shortcuts bound";
    }
    void TearDown() override
    {
        setDefaultSinkMuted(false);
        form().hotkeys_freigeben();
        portalBus.unregisterObject(kPortalPath);
        QDBusConnection::disconnectFromBus(portalName);
        QDBusConnection::disconnectFromBus(playerName);
    }
    TForm1& form() { return fx.form(); }
    // Sends Activated for the play shortcut and waits for the double-press time to run out.
    void press(int times)
    {
        for (int i = 0; i < times; ++i)
            portalBus.send(activated(portal->session, QStringLiteral("play")));
        ASSERT_TRUE(waitUntil([&] { return form().mute_timer->isActive(); }, 3000));
        ASSERT_TRUE(waitUntil([&] { return !form().mute_timer->isActive(); }, 3000));
    }

    PrivateBus bus;
    const QString portalName = QStringLiteral("portal-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString playerName = QStringLiteral("player-") + QUuid::createUuid().toString(QUuid::Id128);
    // QDBusConnection has no default constructor; these unconnected ones hold the place until
    // SetUp.
    QDBusConnection portalBus{QString()};
    QDBusConnection playerBus{QString()};
    std::unique_ptr<StandInPortal> portal;
    FormFixture fx;
};
}  // namespace

TEST_F(PortalHotKeys, BindsTheThreeShortcutsToItsSession)
{
    EXPECT_FALSE(portal->session.isEmpty());
    EXPECT_EQ(portal->boundSession, portal->session);
    QStringList bound;
    for (const PortalShortcut& s : portal->bound)
        bound << s.id + u'=' + s.properties.value(QStringLiteral("preferred_trigger")).toString();
    // The comparison covers the order of the shortcuts as well as their ids and preferred keys.
    EXPECT_EQ(bound, (QStringList{QStringLiteral("play=Pause"), QStringLiteral("leiser=Print"),
                                  QStringLiteral("lauter=Scroll_Lock")}));
}

TEST_F(PortalHotKeys, PlayPausesAndADoublePressMutesTheSink)
{
    addSong(form(), QStringLiteral("tone.mp3"));
    playRow(form(), 0);
    ASSERT_TRUE(songPlaying(form()));

    press(1);
    EXPECT_FALSE(songPlaying(form()));
    EXPECT_EQ(defaultSinkMuted(), false);

    press(1);
    EXPECT_TRUE(songPlaying(form()));

    press(2);
    EXPECT_EQ(defaultSinkMuted(), true);
}

TEST_F(PortalHotKeys, VolumeShortcutsAndOnlyThePortalsSignalsAct)
{
    // A start at 60 leaves room for a step in both directions.
    form().volumeTB->setValue(60);
    portalBus.send(activated(portal->session, QStringLiteral("leiser")));
    ASSERT_TRUE(waitUntil([&] { return form().volumeTB->value() < 60; }, 3000));
    const int quieter = form().volumeTB->value();
    portalBus.send(activated(portal->session, QStringLiteral("lauter")));
    ASSERT_TRUE(waitUntil([&] { return form().volumeTB->value() > quieter; }, 3000));

    // Another peer on the bus, or another session, does not reach the player.
    const QString otherName = portalName + QStringLiteral("-other");
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), otherName);
    ASSERT_TRUE(other.isConnected());
    const int volume = form().volumeTB->value();
    // The first signal has the right session but the wrong sender, the second the right sender but
    // a wrong session, so each check is tested alone.
    other.send(activated(portal->session, QStringLiteral("leiser")));
    portalBus.send(activated(portal->session + QStringLiteral("x"), QStringLiteral("leiser")));
    // A missing effect cannot be waited for, so events run for a fixed time before the volume is
    // compared.
    runEventsFor(300);
    EXPECT_EQ(form().volumeTB->value(), volume);
    EXPECT_FALSE(form().mute_timer->isActive());
    QDBusConnection::disconnectFromBus(otherName);
}
