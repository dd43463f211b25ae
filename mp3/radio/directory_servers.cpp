/*
 * Builds a shuffled list of https roots from DNS. discoverDirectoryServers turns to fromAddresses
 * only when fromSrvRecord yields nothing. Both ways pass their names through rootOf, which gives
 * an empty root for a foreign domain, and addOnce, which drops empty and repeated roots. A failed
 * lookup looks the same as one without servers: an empty list.
 */
#include "radio/directory_servers.h"

#include <algorithm>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <random>
#include <resolv.h>
#include <sys/socket.h>

namespace {
constexpr const char* kSrvRecord = "_api._tcp.radio-browser.info";
constexpr const char* kAllServers = "all.api.radio-browser.info";
constexpr const char* kDomain = ".api.radio-browser.info";

// A server's root when `name` belongs to the directory's domain: certificates are checked for
// that name.
QByteArray rootOf(QByteArray name, unsigned port = 443)
{
    if (name.endsWith('.'))
        name.chop(1);
    name = name.toLower();
    if (!name.endsWith(kDomain))
        return {};
    return "https://" + name + (port == 443 ? QByteArray() : ":" + QByteArray::number(port));
}

void addOnce(QList<QByteArray>& roots, const QByteArray& root)
{
    if (!root.isEmpty() && !roots.contains(root))
        roots.append(root);
}

QList<QByteArray> fromSrvRecord()
{
    unsigned char answer[NS_PACKETSZ * 4];
    const int length = res_query(kSrvRecord, ns_c_in, ns_t_srv, answer, sizeof answer);
    if (length <= 0)
        return {};
    return directoryServersFromSrv(QByteArray(reinterpret_cast<const char*>(answer), length));
}

QList<QByteArray> fromAddresses()
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, or each address would be listed once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(kAllServers, "443", &hints, &found) != 0)
        return {};
    QList<QByteArray> roots;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        char host[NI_MAXHOST];
        // NI_NAMEREQD makes an address without a name fail instead of coming back as digits. IPv4
        // and IPv6 addresses of one server give the same name, kept once.
        if (getnameinfo(a->ai_addr, a->ai_addrlen, host, sizeof host, nullptr, 0, NI_NAMEREQD) == 0)
            addOnce(roots, rootOf(host));
    }
    freeaddrinfo(found);
    return roots;
}
}  // namespace

QList<QByteArray> directoryServersFromSrv(const QByteArray& answer)
{
    const auto* message = reinterpret_cast<const unsigned char*>(answer.constData());
    ns_msg parsed;
    if (ns_initparse(message, int(answer.size()), &parsed) != 0)
        return {};
    QList<QByteArray> roots;
    for (int i = 0; i < ns_msg_count(parsed, ns_s_an); ++i) {
        ns_rr record;
        if (ns_parserr(&parsed, ns_s_an, i, &record) != 0)
            break;
        // priority, weight, port, then the target's name
        if (ns_rr_type(record) != ns_t_srv || ns_rr_rdlen(record) < 7)
            continue;
        const unsigned char* data = ns_rr_rdata(record);
        // Three 16-bit fields come first, so the port is at byte 4 and the name at byte 6.
        const unsigned port = ns_get16(data + 4);
        char target[NS_MAXDNAME];
        // A compressed name may point back into the message, so its bounds are needed too.
        if (ns_name_uncompress(ns_msg_base(parsed), ns_msg_end(parsed), data + 6, target, sizeof target) < 0)
            continue;
        addOnce(roots, rootOf(target, port));
    }
    return roots;
}

QList<QByteArray> discoverDirectoryServers()
{
    QList<QByteArray> roots = fromSrvRecord();
    if (roots.isEmpty())
        roots = fromAddresses();
    // The records' priority and weight play no part in the order.
    std::shuffle(roots.begin(), roots.end(), std::mt19937(std::random_device{}()));
    return roots;
}
