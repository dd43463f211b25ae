// Connects to a hand-off socket by its path, sends a text with its zero byte and waits for
// the acknowledgement, with plain socket calls and no check of its own.
// Exit code: 0 acknowledged, 1 connection closed without it, 2 no connection.
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return 2;
    const std::string text = std::string(argv[2]) + '\0';
    if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) != ssize_t(text.size()))
        return 1;
    char answer = 0;
    return recv(fd, &answer, 1, 0) == 1 && answer == 0x06 ? 0 : 1;
}
