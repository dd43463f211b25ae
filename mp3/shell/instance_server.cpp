#include "instance_server.h"

#include "instance_channel.h"

#include <QFile>
#include <QPointer>
#include <QVariant>
#include <unistd.h>

namespace {
const char* const kHandledProperty = "mp3Handled";
}  // namespace

InstanceServer::InstanceServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler))
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

bool InstanceServer::listen(const QString& name)
{
    QLocalServer::removeServer(name);
    return server_.listen(name);
}

void InstanceServer::accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (peerUid(socket->socketDescriptor()) != geteuid()) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void InstanceServer::read(QLocalSocket* socket)
{
    if (socket->property(kHandledProperty).toBool())
        return;
    const QByteArray received = socket->peek(socket->bytesAvailable());
    const qsizetype end = received.indexOf(kHandOffEndOfText);
    if (end < 0)
        return;
    socket->setProperty(kHandledProperty, true);
    socket->readAll();
    // The handler lets events run: the socket may be gone when it returns.
    const QPointer<QLocalSocket> guard(socket);
    handler_(QFile::decodeName(received.left(end)));
    if (guard && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(&kHandOffAcknowledgement, 1);
        socket->flush();
        socket->disconnectFromServer();
    }
}
