// The running player's end of the hand-off channel (instance_channel.h).
#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>
#include <functional>

// The running player's end. Connections from another user are dropped unread.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QString& text)>;
    InstanceServer(Handler handler, QObject* parent = nullptr);

    // Replaces a stale socket of that name and listens; false when that fails.
    bool listen(const QString& name);
    QString fullServerName() const { return server_.fullServerName(); }

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer server_;
    Handler handler_;
};
