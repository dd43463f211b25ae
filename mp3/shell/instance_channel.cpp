/*
 * Finds a socket path that belongs to the current user and carries one text over it to a process
 * already listening there. The channel name is settled first from folders that pass the ownership
 * check, then instanceSocketPath makes it a path for connectTo. sendAndWait works on the
 * descriptor that connectTo leaves in fd_, so it has to follow a successful connect.
 */
#include "instance_channel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kPrivateFolderTries = 16;

// A folder of the user's own in the temporary folder; empty when none can be had.
QString ownTempFolder()
{
    const QByteArray base = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("mp3-%1").arg(geteuid())));
    for (int i = 0; i < kPrivateFolderTries; ++i) {
        // For uid 1000 the tries run mp3-1000, mp3-1000-1 and on to mp3-1000-15.
        const QByteArray folder = i == 0 ? base : base + '-' + QByteArray::number(i);
        // EEXIST is no failure: an earlier start may have made the folder, and the check below
        // decides whether it will do.
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            continue;
        if (isUsersOwnFolder(folder))
            return QFile::decodeName(folder);
    }
    return {};
}
}  // namespace

bool isUsersOwnFolder(const QByteArray& folder)
{
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails S_ISDIR. Mode 0755 passes, 0775
    // does not.
    return ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()
           && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString instanceChannelName()
{
    const QString name = QStringLiteral("MP3-PLAYER-%1").arg(geteuid());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isUsersOwnFolder(QFile::encodeName(runtime)))
        return QDir(runtime).filePath(name);
    const QString folder = ownTempFolder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QString instanceSocketPath(const QString& name)
{
    return QDir::isAbsolutePath(name) ? name : QDir(QDir::tempPath()).filePath(name);
}

std::optional<uid_t> peerUid(qintptr socketDescriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // An empty result compares unequal to every uid, so a caller's test against geteuid() also
    // refuses a peer that could not be asked.
    if (socketDescriptor < 0
        || getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

InstanceConnection::~InstanceConnection()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool InstanceConnection::connectTo(const QString& name)
{
    const QByteArray encoded = QFile::encodeName(instanceSocketPath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The length must stay below the array's size, so that the zeroed address keeps a terminating
    // zero.
    if (encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || peerUid(fd_) != geteuid()) {
        ::close(fd_);
        // Back to -1, or the destructor would close the number a second time.
        fd_ = -1;
        return false;
    }
    return true;
}

bool InstanceConnection::sendAndWait(const QByteArray& text)
{
    const QByteArray message = text + kHandOffEndOfText;
    for (qsizetype sent = 0; sent < message.size();) {
        // send may take only part of the message, hence the loop; MSG_NOSIGNAL turns a vanished
        // peer into an error instead of a killing SIGPIPE.
        const ssize_t n = ::send(fd_, message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    char answer = 0;
    ssize_t n;
    // Blocks without a time limit; a peer that closes gives n == 0, which counts as failure.
    while ((n = ::recv(fd_, &answer, 1, 0)) < 0 && errno == EINTR) {
    }
    return n == 1 && answer == kHandOffAcknowledgement;
}
