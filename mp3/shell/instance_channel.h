// The hand-off channel between player processes: a local socket that only the same user's
// processes may use. A start sends its argument as bytes ending in a zero byte; the
// running player answers with one acknowledgement byte once it has handled the text.
// This side needs Qt's core only: a second start loads nothing of the window.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

// The channel's name for the current user: "MP3-PLAYER-<uid>", inside a folder that only the
// user can change: $XDG_RUNTIME_DIR when it is one, else "mp3-<uid>" in the temporary folder
// (made private when missing). A folder of that name that is not such a folder is passed over
// for "mp3-<uid>-1", "-2" and so on, the same for every start of the user.
QString instanceChannelName();

// `folder` exists, is a folder (not a link to one), belongs to the user, and no one else may
// make, rename or remove files in it.
bool isUsersOwnFolder(const QByteArray& folder);

// The socket's path for a channel name: the name itself when absolute, else a name in the
// temporary folder.
QString instanceSocketPath(const QString& name);

// User id of the process at the other end of a connected local socket.
std::optional<uid_t> peerUid(qintptr socketDescriptor);

inline constexpr char kHandOffAcknowledgement = 0x06;
inline constexpr char kHandOffEndOfText = 0;

// A start's end: plain socket calls, usable before any application object exists, so that
// a second start answers fast.
class InstanceConnection {
public:
    InstanceConnection() = default;
    ~InstanceConnection();
    InstanceConnection(const InstanceConnection&) = delete;
    InstanceConnection& operator=(const InstanceConnection&) = delete;

    // True when a player of the same user listens on the channel.
    bool connectTo(const QString& name);
    // Sends the text and waits until the player acknowledged it; false when the player
    // went away first.
    bool sendAndWait(const QByteArray& text);

private:
    int fd_ = -1;
};
