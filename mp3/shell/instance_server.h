// The running player's end of the hand-off channel (instance_channel.h).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

// Listens on a local socket that only its user may open; connections from another user are
// dropped unread. Each connection hands over one text, acknowledged once the handler returns.
// A connection that does not deliver its text within a few seconds is dropped, and only a
// bounded number wait at once: the oldest waiting one gives way to a new one.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QString& text)>;
    InstanceServer(Handler handler, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Replaces a stale socket of that name and listens; false when that fails.
    bool listen(const QString& name);
    QString fullServerName() const { return path_; }

private:
    struct Connection;

    void accept();
    void read(Connection* connection);
    void drop(Connection* connection);
    // Makes room for one more connection that waits for its text.
    void makeRoom();

    Handler handler_;
    QString path_;
    int fd_ = -1;
    QSocketNotifier* acceptor_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};
