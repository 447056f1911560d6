#include "framework/core/kavoLog.h"

#include "framework/core/kavoTime.h"
#include "platform/os/osRegularFile.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

const char* const _logPrefix[7] = {"? ", "- ", "", "(warning) ", "[ERROR] ", "[!!!FATAL!!!] ", "==> "};

namespace {

constexpr int kHighestLevel = 5;
constexpr unsigned long long kFirstLineLen = 1024;
constexpr unsigned long long kMaxLineLen = 0x100000;
// Room kept after the message for the line feed and the terminator.
constexpr unsigned long long kLineEndRoom = 3;
constexpr char kTooLong[] = "LOG: too long data";

struct tLogState {
    kavoSyncCritical sync;
    kavoStr fname;
    char* line = nullptr;
    unsigned long long lineLen = kFirstLineLen;
    kavoLogSink sink;
};

tLogState& logState() {
    // Deliberately never destroyed: lines may be logged from static destructors of other units.
    static tLogState* const state = new tLogState;
    return *state;
}

// Formats the message at pos, doubling the buffer while it does not fit and is below 1 MiB.
// Each attempt reads the arguments from a fresh copy. False when the message cannot be written
// whole; an encoding error ends the attempts at once, since a larger buffer would not help.
bool formatMessage(tLogState& st, unsigned long long pos, const char* format, va_list args) {
    for (;;) {
        const unsigned long long room = st.lineLen - pos - kLineEndRoom;
        va_list attempt;
        va_copy(attempt, args);
        const int written = std::vsnprintf(st.line + pos, room, format, attempt);
        va_end(attempt);
        if (written < 0) return false;
        if (static_cast<unsigned long long>(written) < room) return true;
        if (st.lineLen >= kMaxLineLen) return false;

        // realloc keeps the stamp and the prefix already in the buffer.
        char* const grown = static_cast<char*>(std::realloc(st.line, st.lineLen * 2));
        if (!grown) return false;
        st.line = grown;
        st.lineLen *= 2;
    }
}

} // namespace

kavoSyncCritical& syncLOG() {
    return logState().sync;
}

kavoStr logFname() {
    tLogState& st = logState();
    kavoSyncScope hold(st.sync);
    return kavoStr(st.fname);
}

const char* logString() {
    tLogState& st = logState();
    kavoSyncScope hold(st.sync);
    return st.line;
}

unsigned long long logStringLen() {
    tLogState& st = logState();
    kavoSyncScope hold(st.sync);
    return st.lineLen;
}

void __log(int level, bool toFile, const char* format, ...) {
    tLogState& st = logState();
    kavoSyncScope hold(st.sync);

    if (!st.line) {
        st.line = static_cast<char*>(std::malloc(st.lineLen));
        if (!st.line) return;
    }
    // Negative levels would index before the prefix table; they write nothing either.
    if (level < 0 || level > kHighestLevel || !format || !*format) return;

    unsigned long long pos = 0;
    if (toFile && !st.fname.isEmpty()) {
        kavoTime now;
        now.getCurrentTime();
        kavoStr stamp;
        now.toString(&stamp, '/', ':');
        const int n = std::snprintf(st.line, st.lineLen, "[%s] ", stamp.c());
        if (n > 0) pos = static_cast<unsigned long long>(n);
    }
    // Stamp and prefix are a few dozen bytes, far below the smallest buffer.
    const std::size_t prefixLen = std::strlen(_logPrefix[level]);
    std::memcpy(st.line + pos, _logPrefix[level], prefixLen);
    pos += prefixLen;

    va_list args;
    va_start(args, format);
    const bool whole = formatMessage(st, pos, format, args);
    va_end(args);

    std::size_t end = 0;
    if (whole) {
        end = pos + std::strlen(st.line + pos);
    } else {
        std::memcpy(st.line + pos, kTooLong, sizeof kTooLong - 1);
        end = pos + sizeof kTooLong - 1;
    }
    st.line[end] = '\n';
    st.line[end + 1] = '\0';
    _logPutString(st.line, toFile, level);
}

void _logPutString(const char* line, bool toFile, int) {
    if (!line) return;
    tLogState& st = logState();
    // Recursive, so a call from __log simply holds the region one level deeper.
    kavoSyncScope hold(st.sync);

    if (toFile && !st.fname.isEmpty()) {
        // Opened, written and closed for every line, so that the file is complete after a crash.
        // Anything but a regular file in its place (a FIFO would block the host) is skipped.
        const int fd = osOpenRegularFile(st.fname.c(), O_WRONLY | O_CREAT | O_APPEND);
        if (fd >= 0) {
            const std::size_t length = std::strlen(line);
            for (std::size_t done = 0; done < length;) {
                const ssize_t written = ::write(fd, line + done, length - done);
                if (written < 0 && errno == EINTR) continue;
                if (written <= 0) break;
                done += static_cast<std::size_t>(written);
            }
            ::close(fd);
        }
    }
    // Standard output belongs to the host (a scanner's protocol, a render into a pipe).
    if (st.sink) {
        st.sink(line);
    } else {
        std::fputs(line, stderr);
        std::fflush(stderr);
    }
}

bool __logBegin(const kavoStr* path) {
    tLogState& st = logState();
    kavoSyncScope hold(st.sync);
    if (path) st.fname = *path;
    return true;
}

void __logEnd() {
    tLogState& st = logState();
    kavoSyncScope hold(st.sync);
    st.fname.clear();
    std::free(st.line);
    st.line = nullptr;
}

kavoLogSink _logSetSink(kavoLogSink sink) {
    tLogState& st = logState();
    kavoSyncScope hold(st.sync);
    kavoLogSink previous = std::move(st.sink);
    st.sink = std::move(sink);
    return previous;
}

kavoTraceFunc::kavoTraceFunc(const char* function, const char* format, ...) {
    text[0] = '\0';
    if (format) {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
    }
    const char* const name = function ? function : "";
    __log(8, false, "%s(%s) {", name, text);
    std::snprintf(text, sizeof text, "%s", name);
}

kavoTraceFunc::~kavoTraceFunc() {
    __log(8, false, "} %s", text);
}
