/*
 * Talks to the desktop portal in a chain of asynchronous steps: the constructor asks for a
 * session, the answer to that stores the session handle, subscribes to Activated and binds the
 * shortcuts, and from then on each activation of this session reaches the handler by its id. Each
 * portal call names its request object through a fresh token, so the answer can be listened for in
 * advance. The destructor undoes the subscriptions and closes the session.
 */
#include "portal_shortcuts.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

QString newToken()
{
    // The token becomes part of an object path, where dashes and braces are not allowed; Id128
    // gives the 32 hex digits alone.
    return QStringLiteral("mp3_") + QUuid::createUuid().toString(QUuid::Id128);
}

// The session handle comes as a string from some portals and as an object path from others.
QString handleText(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QDBusObjectPath>()
        ? value.value<QDBusObjectPath>().path()
        : value.toString();
}
}  // namespace

QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& shortcut)
{
    // The order of the fields is the wire format (sa{sv}); the reading operator below must keep to
    // it.
    arg.beginStructure();
    arg << shortcut.id << shortcut.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& shortcut)
{
    arg.beginStructure();
    arg >> shortcut.id >> shortcut.properties;
    arg.endStructure();
    return arg;
}

void PortalShortcuts::registerTypes()
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
}

PortalShortcuts::PortalShortcuts(QDBusConnection bus, const QList<Shortcut>& shortcuts, Handler handler, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), handler_(std::move(handler))
{
    // QtDBus can only send the shortcut list as a QVariant once its types are registered, so this
    // comes before any request.
    registerTypes();
    for (const Shortcut& s : shortcuts)
        shortcuts_.append({s.id, {{QStringLiteral("description"), s.description},
                                  {QStringLiteral("preferred_trigger"), s.trigger}}});
    // Without a bus the object stays idle: no session, no subscriptions, and the handler is never
    // called.
    if (!bus_.isConnected())
        return;
    const QVariantMap options{{QStringLiteral("session_handle_token"), newToken()}};
    request(QStringLiteral("CreateSession"), {options}, SLOT(sessionCreated(uint, QVariantMap)));
}

PortalShortcuts::~PortalShortcuts()
{
    // Takes back each Response subscription, including those whose answer never came.
    for (const auto& [path, slot] : requests_)
        listen(path, slot, false);
    // Without a session, Activated was never subscribed to and there is nothing to close.
    if (session_.isEmpty())
        return;
    bus_.disconnect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                    SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    // The reply is not waited for, so closing does not hold up the player's exit.
    bus_.asyncCall(QDBusMessage::createMethodCall(kService, session_, QStringLiteral("org.freedesktop.portal.Session"),
                                                  QStringLiteral("Close")));
}

QString PortalShortcuts::requestPath(const QString& token) const
{
    // The portal builds the path from the caller's unique bus name without its colon and with dots
    // as underscores: ":1.42" gives /org/freedesktop/portal/desktop/request/1_42/ followed by the
    // token.
    QString sender = bus_.baseService().mid(1);
    sender.replace(u'.', u'_');
    return kPath + QStringLiteral("/request/") + sender + u'/' + token;
}

void PortalShortcuts::listen(const QString& path, const char* slot, bool on)
{
    if (on)
        bus_.connect(kService, path, kRequest, QStringLiteral("Response"), this, slot);
    else
        bus_.disconnect(kService, path, kRequest, QStringLiteral("Response"), this, slot);
}

// The Response is listened for before the call, so that a fast portal is not missed; a portal
// that answers with another request object is listened to there as well. Without a slot the
// answer is not needed (the desktop may bind fewer keys or others; Activated names them).
void PortalShortcuts::request(const QString& method, QList<QVariant> arguments, const char* slot)
{
    const QString token = newToken();
    // The last argument must be the options map, even if empty: it is taken off, given the token
    // and put back.
    QVariantMap options = arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    const QString expected = requestPath(token);
    if (slot) {
        listen(expected, slot, true);
        requests_.append({expected, slot});
    }

    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    // As a child of this object the watcher goes with it, so its callback cannot run on a
    // destroyed object.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The slot text is a string literal from SLOT(), so the captured pointer and the one in
    // requests_ stay valid.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, expected, slot](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // After an error the subscription made in advance stays in requests_ until the destructor
        // removes it.
        if (!slot || reply.isError())
            return;
        const QString path = reply.value().path();
        if (path != expected) {
            listen(path, slot, true);
            requests_.append({path, slot});
        }
    });
}

void PortalShortcuts::sessionCreated(uint response, const QVariantMap& results)
{
    // 0 means success; other values mean that the user or the portal ended the request. A second
    // answer is ignored, so one session is kept.
    if (response != 0 || !session_.isEmpty())
        return;
    session_ = handleText(results.value(QStringLiteral("session_handle")));
    if (session_.isEmpty())
        return;
    // Subscribed before binding, so that a key pressed right after the binding is not lost.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
                 SLOT(activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(shortcuts_), QString(), QVariantMap()},
            nullptr);
}

void PortalShortcuts::activated(const QDBusObjectPath& session, const QString& id, qulonglong, const QVariantMap&)
{
    // The signal names the session it belongs to; activations of any other session are not ours to
    // handle.
    if (session.path() == session_)
        handler_(id);
}
