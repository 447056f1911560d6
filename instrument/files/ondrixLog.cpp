/*
 * Formats the message in two passes: the first measures its length and the second writes into a
 * string of exactly that size. The result goes to __log behind the vendor and product prefix.
 */
#include "instrument/files/ondrixLog.h"

#include "framework/core/kavoLog.h"
#include "framework/shell/KestrovaVST.h"
#include "instrument/ondrixIdentity.h"

#include <cstdarg>
#include <cstdio>
#include <string>

void ondrixLog(int level, bool toFile, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The size passed includes one byte for vsnprintf's terminating zero, which the string's
    // buffer holds past size().
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    __log(level, toFile, "%s:%s: %s", Kestrova::vendorName, kOndrixProduct, text.c_str());
}
