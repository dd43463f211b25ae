#include "instance_server.h"

#include "file_name.h"
#include "instance_channel.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A hand-off is one path; a sender that goes on without ending its text is dropped.
constexpr qsizetype kMaxTextBytes = 1 << 20;
// A sender writes its text right after connecting; one that has not within this time is
// dropped, and no more than this many connections wait for their text at once.
constexpr int kDeliveryMs = 5000;
constexpr std::size_t kMaxWaiting = 16;

bool socketAddress(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}
}  // namespace

struct InstanceServer::Connection {
    int fd;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> deadline;
    QByteArray received;
    bool delivered = false;  // its text is being handled
    bool expired = false;    // the time for delivering it has passed
};

InstanceServer::InstanceServer(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

InstanceServer::~InstanceServer()
{
    for (auto& connection : connections_)
        ::close(connection->fd);
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceServer::listen(const QString& name)
{
    path_ = instanceSocketPath(name);
    const QByteArray path = QFile::encodeName(path_);
    // Bound under a temporary name and made private before it appears under its own name.
    const QByteArray staging = path + ".new-" + QByteArray::number(getpid());
    sockaddr_un address{};
    if (!socketAddress(staging, address))
        return false;
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0)
        return false;
    ::unlink(staging.constData());
    const bool listening = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                           && ::chmod(staging.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd_, 16) == 0
                           && std::rename(staging.constData(), path.constData()) == 0;
    if (!listening) {
        ::unlink(staging.constData());
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    acceptor_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(acceptor_, &QSocketNotifier::activated, this, &InstanceServer::accept);
    return true;
}

void InstanceServer::accept()
{
    int fd;
    while ((fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) {
        if (peerUid(fd) != geteuid()) {
            ::close(fd);
            continue;
        }
        makeRoom();
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connection->deadline = std::make_unique<QTimer>();
        connection->deadline->setSingleShot(true);
        Connection* c = connection.get();
        connect(c->notifier.get(), &QSocketNotifier::activated, this, [this, c] { read(c); });
        connect(c->deadline.get(), &QTimer::timeout, this, [this, c] {
            // What has arrived by now still counts.
            c->expired = true;
            if (!c->delivered)
                read(c);
        });
        c->deadline->start(kDeliveryMs);
        connections_.push_back(std::move(connection));
        read(c);
    }
}

void InstanceServer::read(Connection* connection)
{
    char chunk[4096];
    ssize_t n;
    while ((n = ::recv(connection->fd, chunk, sizeof chunk, 0)) > 0)
        connection->received.append(chunk, qsizetype(n));
    const qsizetype end = connection->received.indexOf(kHandOffEndOfText);
    if (end < 0) {
        const bool open = n < 0 && (errno == EAGAIN || errno == EINTR);
        if (!open || connection->expired || connection->received.size() > kMaxTextBytes)
            drop(connection);
        return;
    }
    // The handler lets events run: this connection is not read again meanwhile.
    connection->notifier->setEnabled(false);
    connection->delivered = true;
    const QPointer<InstanceServer> alive(this);
    handler_(fileNameText(connection->received.left(end)));
    if (!alive)
        return;
    ::send(connection->fd, &kHandOffAcknowledgement, 1, MSG_NOSIGNAL);
    drop(connection);
}

void InstanceServer::drop(Connection* connection)
{
    // The notifier may be the sender of the signal being handled.
    connection->notifier->setEnabled(false);
    connection->notifier.release()->deleteLater();
    connection->deadline->stop();
    connection->deadline->disconnect();
    connection->deadline.release()->deleteLater();
    ::close(connection->fd);
    auto same = [connection](const std::unique_ptr<Connection>& c) { return c.get() == connection; };
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(), same), connections_.end());
}

void InstanceServer::makeRoom()
{
    const auto waiting = [](const std::unique_ptr<Connection>& c) { return !c->delivered; };
    if (std::size_t(std::count_if(connections_.begin(), connections_.end(), waiting)) >= kMaxWaiting)
        drop(std::find_if(connections_.begin(), connections_.end(), waiting)->get());
}
