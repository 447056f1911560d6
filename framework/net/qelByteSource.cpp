/*
 * Implements the byte sources and the buffered reader the HTTP client reads responses through.
 * qelByteReader refills its single 16384-byte piece from its source only once the piece is used
 * up. readLine and readSome both take bytes from that piece, so either can be called after the
 * other on the same stream. A source failure is sticky in the reader, and error() passes the cause
 * through from the source.
 */
#include "framework/net/qelByteSource.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

qelMemorySource::qelMemorySource(const char* bytes, unsigned long size) : bytes(bytes), size(size) {}

long qelMemorySource::read(char* buffer, unsigned long cap) {
    // at never passes size, so size - at cannot wrap. Once everything is read, each call returns
    // 0.
    const unsigned long count = std::min(cap, size - at);
    if (count == 0) return 0;
    std::memcpy(buffer, bytes + at, count);
    at += count;
    return static_cast<long>(count);
}

int qelWaitMs(unsigned int timeoutMs, qelClock::time_point deadline) {
    const qelClock::time_point now = qelClock::now();
    // Checked before poll because a negative poll time would wait with no end.
    if (now >= deadline) return -1;
    // Rounded up, so that a wait never ends just before the deadline and waits again for nothing.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    // Example: with 1.2 ms left and a 1000 ms time-out the wait is 2 ms; with 5 s left it is 1000.
    return static_cast<int>(std::min<long long>({left, static_cast<long long>(timeoutMs), INT_MAX}));
}

qelSocketSource::qelSocketSource(int socket, unsigned int timeoutMs, int timeoutCode,
                                 qelClock::time_point deadline)
    : socket(socket), timeoutMs(timeoutMs), timeoutCode(timeoutCode), deadline(deadline) {}

qelSocketSource::~qelSocketSource() {
    if (socket >= 0) ::close(socket);
}

long qelSocketSource::read(char* buffer, unsigned long cap) {
    if (cap == 0) return 0;
    // The socket does not block: a wake-up without data waits again, each wait at most the time-out
    // and never past the deadline, even while data keep coming.
    for (;;) {
        // A fresh wait is computed on every pass, so time already spent counts against the
        // deadline.
        pollfd waiting{socket, POLLIN, 0};
        int ready = 0;
        int waitMs;
        do {
            waitMs = qelWaitMs(timeoutMs, deadline);
            if (waitMs >= 0) ready = poll(&waiting, 1, waitMs);
        } while (waitMs >= 0 && ready < 0 && errno == EINTR);
        // A passed deadline and a poll with nothing ready both report the client's time-out code.
        if (waitMs < 0 || ready == 0) {
            failure = timeoutCode;
            return -1;
        }
        if (ready < 0) {
            failure = errno;
            return -1;
        }
        ssize_t got;
        do {
            got = recv(socket, buffer, cap, 0);
        } while (got < 0 && errno == EINTR);
        // 0 is the peer's orderly close, which callers read as the end of the data.
        if (got >= 0) return static_cast<long>(got);
        // EAGAIN after a ready poll means nothing could be read yet, so the loop waits again.
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failure = errno;
            return -1;
        }
    }
}

qelByteReader::qelByteReader(std::unique_ptr<qelByteSource> source)
    : source(std::move(source)), buffer(new char[kPieceBytes]) {}

bool qelByteReader::fill() {
    if (begin < end) return true;
    // Once a read has failed, no further source reads are tried.
    if (failed) return false;
    begin = end = 0;
    const long got = source->read(buffer.get(), kPieceBytes);
    // A 0 from the source leaves failed unset, so the next call asks the source again.
    if (got < 0) failed = true;
    if (got <= 0) return false;
    end = static_cast<unsigned int>(got);
    return true;
}

int qelByteReader::readLine(char* out, unsigned int cap, unsigned int& length) {
    length = 0;
    if (cap == 0) return -1;
    out[0] = '\0';
    bool any = false;
    for (;;) {
        // An end after bytes were already taken counts as a cut line (-1); 0 is given only when no
        // byte of the line came.
        if (!fill()) return any || failed ? -1 : 0;
        any = true;
        const char* from = buffer.get() + begin;
        const unsigned int waiting = end - begin;
        const void* feed = std::memchr(from, '\n', waiting);
        const unsigned int take =
            feed ? static_cast<unsigned int>(static_cast<const char*>(feed) - from) : waiting;
        // One byte stays free for the terminator. With cap 8, a 7-byte line fits and an 8-byte
        // line gives -1. On -1 the bytes stay in the piece.
        if (take >= cap - length) return -1;
        std::memcpy(out + length, from, take);
        length += take;
        if (feed) {
            begin += take + 1;
            // Only a carriage return just before the line feed is dropped; it may have come from
            // the previous piece, which out already holds.
            if (length > 0 && out[length - 1] == '\r') --length;
            out[length] = '\0';
            return 1;
        }
        begin = end;
    }
}

long qelByteReader::readSome(char* out, unsigned int cap) {
    if (cap == 0) return 0;
    if (!fill()) return failed ? -1 : 0;
    // Never more than the piece holds, so one call reads the source at most once.
    const unsigned int take = std::min(cap, end - begin);
    std::memcpy(out, buffer.get() + begin, take);
    begin += take;
    return take;
}
