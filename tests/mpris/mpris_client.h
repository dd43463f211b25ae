// The desktop's side of the player's media-control interface in tests: method calls and
// property reads that wait for their answer while the event loop runs (so the player may
// live in the same process), and a record of the signals the player sent.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

inline const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A nested D-Bus value (a map inside a variant) as a plain map.
QVariantMap asMap(const QVariant& value);

class MprisClient : public QObject {
    Q_OBJECT

public:
    // Connects to the bus at an address under a name of its own.
    explicit MprisClient(const QString& address);
    ~MprisClient() override;

    bool connected() const { return bus_.isConnected(); }
    QDBusConnection& bus() { return bus_; }

    // Calls a method of the player and waits for the answer (an error reply included).
    QDBusMessage call(const QString& method, const QVariantList& args = {},
                      const QString& interface = kPlayerInterface);
    // Reads a property; an invalid QVariant when that fails.
    QVariant property(const QString& name, const QString& interface = kPlayerInterface);
    QVariantMap allProperties(const QString& interface);
    QVariantMap metadata() { return asMap(property(QStringLiteral("Metadata"))); }
    // Sets a property; the reply.
    QDBusMessage setProperty(const QString& name, const QVariant& value, const QString& interface = kPlayerInterface);
    // The unique bus name that owns the player's name ("" when none does).
    QString owner();

    // Player properties the PropertiesChanged signals carried, in order.
    QList<QVariantMap> changes;
    // Positions the Seeked signals carried, in order.
    QList<qlonglong> seeks;
    // Waits until a change signal set a property to a value that matches.
    bool waitForChange(const QString& name, const std::function<bool(const QVariant&)>& matches, int timeoutMs = 10000);

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onSeeked(qlonglong position);

private:
    QDBusMessage waitFor(const QDBusMessage& message);

    QString name_;
    QDBusConnection bus_;
};
