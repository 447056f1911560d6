#pragma once

// qelGetAddr: a host name or a dotted address as an IPv4 address in network byte order.

#include "framework/core/kavoStr.h"
#include "framework/core/kavoSyncCritical.h"

// The system's host-name lookup and its address formatting are called under these, one thread at a
// time. They live as long as the program.
extern kavoProcessLock qelSyncGetHostAddr;
extern kavoProcessLock qelSyncInetNtoA;

// 0 for a null host. A text of digits and dots only (or empty) is read directly as a dotted address
// (0 when it is none); any other text goes to the host-name lookup, which gives its first IPv4
// address or 0. When text is given, the address's dotted form is written to it.
unsigned int qelGetAddr(const kavoStr* host, kavoStr* text = nullptr);

// The host-name lookup: the first IPv4 address of the name in network byte order, 0 when it has
// none. Replaceable so that a test can see when it is used; a null lookup restores the system's.
// Returns the lookup it replaced.
using qelHostLookup = unsigned int (*)(const char* name);
qelHostLookup qelSetHostLookup(qelHostLookup lookup);
