#include "radio/directory_servers.h"

#include <algorithm>
#include <netdb.h>
#include <random>
#include <sys/socket.h>

namespace {
constexpr const char* kAllServers = "all.api.radio-browser.info";
constexpr const char* kDomain = ".api.radio-browser.info";

// The name an address is known by, when it belongs to the directory's domain: certificates
// are checked for that name.
QByteArray serverName(const addrinfo& address)
{
    char host[NI_MAXHOST];
    if (getnameinfo(address.ai_addr, address.ai_addrlen, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    QByteArray name(host);
    if (name.endsWith('.'))
        name.chop(1);
    name = name.toLower();
    return name.endsWith(kDomain) ? name : QByteArray();
}
}  // namespace

QList<QByteArray> discoverDirectoryServers()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(kAllServers, "443", &hints, &found) != 0)
        return {};
    QList<QByteArray> roots;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const QByteArray name = serverName(*a);
        if (!name.isEmpty() && !roots.contains("https://" + name))
            roots.append("https://" + name);
    }
    freeaddrinfo(found);
    std::shuffle(roots.begin(), roots.end(), std::mt19937(std::random_device{}()));
    return roots;
}
