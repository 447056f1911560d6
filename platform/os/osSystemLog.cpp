/*
 * Writes each message as its own line on standard error and flushes it straight away.
 */
#include "platform/os/osSystemLog.h"

#include <cstdio>

void osSystemLog(const char* text) {
    if (!text) return;
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}
