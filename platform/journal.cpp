#include "journal.h"

#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A field in the protocol's binary form, which holds any bytes (line ends too): the name, a
// line end, the value's length as 64-bit little endian, the value, a line end.
void appendField(std::string& datagram, const char* name, const std::string& value)
{
    datagram += name;
    datagram += '\n';
    std::uint64_t length = value.size();
    for (int i = 0; i < 8; ++i)
        datagram += char((length >> (8 * i)) & 0xFF);
    datagram += value;
    datagram += '\n';
}

}  // namespace

Journal::Journal(const std::string& socketPath)
{
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path)
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

Journal::~Journal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool Journal::send(int priority, const std::string& category, const std::string& message) const
{
    if (fd_ < 0)
        return false;
    std::string datagram = "PRIORITY=" + std::to_string(priority) + "\nSYSLOG_IDENTIFIER=mp3\n";
    appendField(datagram, "MP3_CATEGORY", category);
    appendField(datagram, "MESSAGE", message);
    return ::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL) == ssize_t(datagram.size());
}
