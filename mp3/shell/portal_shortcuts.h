// Global hot keys through the desktop portal (org.freedesktop.portal.GlobalShortcuts on the
// session bus), for display servers without key grabs (Wayland). The player opens a session,
// binds its shortcuts with preferred triggers (the desktop may let the user change them) and
// hears their Activated signals. Every call is asynchronous; without a portal that offers the
// interface nothing is bound and nothing is reported.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>

// One entry of BindShortcuts' a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;  // description, preferred_trigger
};
Q_DECLARE_METATYPE(PortalShortcut)
QDBusArgument& operator<<(QDBusArgument& arg, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& arg, PortalShortcut& shortcut);

class PortalShortcuts : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;
        QString description;
        QString trigger;  // xkb key name, e.g. "Pause"
    };
    using Handler = std::function<void(const QString& id)>;

    PortalShortcuts(QDBusConnection bus, const QList<Shortcut>& shortcuts, Handler handler, QObject* parent);
    ~PortalShortcuts() override;  // closes the session

    static void registerTypes();

private slots:
    void sessionCreated(uint response, const QVariantMap& results);
    void activated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp, const QVariantMap& options);

private:
    // Calls a portal method whose answer comes as a Response signal on a request object.
    void request(const QString& method, QList<QVariant> arguments, const char* slot);
    QString requestPath(const QString& token) const;
    void listen(const QString& path, const char* slot, bool on);

    QDBusConnection bus_;
    QList<PortalShortcut> shortcuts_;
    Handler handler_;
    QString session_;
    QList<std::pair<QString, const char*>> requests_;  // request objects listened to
};
