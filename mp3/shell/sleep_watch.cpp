/*
 * Subscribes to logind's sleep signal once, at construction, and passes its flag unchanged to the
 * callback; without a connected bus the object merely stays silent.
 */
#include "sleep_watch.h"

namespace {
const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

SleepWatch::SleepWatch(const QDBusConnection& bus, std::function<void(bool)> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed))
{
    // connect() is not const, so it is called on a copy, which shares the same underlying
    // connection.
    QDBusConnection connection(bus);
    watching_ = connection.isConnected()
                && connection.connect(kLogin, kPath, kManager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void SleepWatch::prepareForSleep(bool start)
{
    if (changed_)
        changed_(start);
}
