/*
 * Turns a host name or a dotted text into an IPv4 address in network byte order. Texts of digits
 * and dots are parsed in place. Other names go through the swappable lookup, which is the
 * getaddrinfo lookup unless replaced. Both the lookup and the formatting of the dotted answer run
 * under their process locks.
 */
#include "framework/net/qelGetAddr.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

constinit kavoProcessLock qelSyncGetHostAddr;
constinit kavoProcessLock qelSyncInetNtoA;

namespace {

unsigned int systemLookup(const char* name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return 0;
    unsigned int address = 0;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        // The length check keeps the memcpy from reading past a short address entry; the first
        // IPv4 entry wins.
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
        sockaddr_in inet;
        std::memcpy(&inet, entry->ai_addr, sizeof inet);
        address = inet.sin_addr.s_addr;
        break;
    }
    freeaddrinfo(found);
    return address;
}

// Atomic so that swapping the lookup and calling it from another thread do not race on the
// pointer.
std::atomic<qelHostLookup> hostLookup{&systemLookup};

bool isDotted(const char* text) {
    for (; *text; ++text)
        if (!(*text == '.' || (*text >= '0' && *text <= '9'))) return false;
    return true;
}

} // namespace

qelHostLookup qelSetHostLookup(qelHostLookup lookup) {
    // A null lookup installs systemLookup, so the stored pointer is never null.
    return hostLookup.exchange(lookup ? lookup : &systemLookup);
}

unsigned int qelGetAddr(const kavoStr* host, kavoStr* text) {
    if (!host) return 0;
    const char* name = host->c();
    unsigned int address = 0;
    // An empty text also takes this branch; inet_pton refuses it, giving 0. It also refuses
    // "1.2.3", which needs four parts, so such texts never reach the name lookup.
    if (isDotted(name)) {
        in_addr parsed{};
        // The pointer is loaded inside the lock, so a lookup swapped meanwhile is used from its
        // next call.
        if (inet_pton(AF_INET, name, &parsed) == 1) address = parsed.s_addr;
    } else {
        kavoSyncScope hold(qelSyncGetHostAddr);
        address = hostLookup.load()(name);
    }
    if (text) {
        char dotted[INET_ADDRSTRLEN] = {};
        in_addr value{};
        value.s_addr = address;
        kavoSyncScope hold(qelSyncInetNtoA);
        if (inet_ntop(AF_INET, &value, dotted, sizeof dotted)) text->c(dotted);
    }
    return address;
}
