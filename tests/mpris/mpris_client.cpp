/*
 * Plays the desktop's side of the media-control interface over a bus connection of its own. Calls
 * and property reads become D-Bus messages that go through waitFor, which waits without blocking
 * the thread, because the service answers from the same process. Change and seek signals are
 * meanwhile appended to changes and seeks, where waitForChange and the tests look them up.
 */
#include "mpris_client.h"

#include "wait.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QUuid>

namespace {
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.mp3");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
}  // namespace

// A map inside a D-Bus reply or signal stays packed as a QDBusArgument and must be demarshalled;
// an ordinary variant is converted directly.
QVariantMap asMap(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

MprisClient::MprisClient(const QString& address)
    : name_(QStringLiteral("mpris-client-") + QUuid::createUuid().toString(QUuid::Id128)),
      bus_(QDBusConnection::connectToBus(address, name_))
{
    bus_.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    bus_.connect(kService, kPath, kPlayerInterface, QStringLiteral("Seeked"), this, SLOT(onSeeked(qlonglong)));
}

MprisClient::~MprisClient() { QDBusConnection::disconnectFromBus(name_); }

QDBusMessage MprisClient::waitFor(const QDBusMessage& message)
{
    // The call's own limit of 20 s ends before the 25 s wait, so a silent service normally yields
    // an error reply rather than the invalid message.
    QDBusPendingCall pending = bus_.asyncCall(message, 20000);
    waitUntil([&] { return pending.isFinished(); }, 25000);
    return pending.isFinished() ? pending.reply() : QDBusMessage();
}

QDBusMessage MprisClient::call(const QString& method, const QVariantList& args, const QString& interface)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(args);
    return waitFor(message);
}

QVariant MprisClient::property(const QString& name, const QString& interface)
{
    const QDBusMessage reply = call(QStringLiteral("Get"), {interface, name}, kProperties);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get wraps its result in a D-Bus variant, which is removed here. A failed call gives an
    // invalid QVariant above.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QVariantMap MprisClient::allProperties(const QString& interface)
{
    const QDBusMessage reply = call(QStringLiteral("GetAll"), {interface}, kProperties);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return asMap(reply.arguments().first());
}

QDBusMessage MprisClient::setProperty(const QString& name, const QVariant& value, const QString& interface)
{
    return call(QStringLiteral("Set"), {interface, name, QVariant::fromValue(QDBusVariant(value))}, kProperties);
}

QString MprisClient::owner()
{
    QDBusPendingCall pending = bus_.interface()->asyncCall(QStringLiteral("GetNameOwner"), kService);
    waitUntil([&] { return pending.isFinished(); }, 10000);
    const QDBusMessage reply = pending.reply();
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

bool MprisClient::waitForChange(const QString& name, const std::function<bool(const QVariant&)>& matches, int timeoutMs)
{
    // Starts at the oldest recorded change, so a signal that came before this call counts too. The
    // index is kept between polls, so no change is tested twice.
    qsizetype seen = 0;
    return waitUntil([&] {
        for (; seen < changes.size(); ++seen) {
            if (changes[seen].contains(name) && matches(changes[seen].value(name)))
                return true;
        }
        return false;
    }, timeoutMs);
}

void MprisClient::onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    // The signal is shared by the interfaces on this path; only the player's changes are recorded.
    if (interface == kPlayerInterface)
        changes.append(changed);
}

void MprisClient::onSeeked(qlonglong position) { seeks.append(position); }
