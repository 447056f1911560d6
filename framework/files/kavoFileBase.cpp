/*
 * Implements kavoFileBase over a C stream built on a descriptor. open turns the mode bits into a
 * stream mode and open(2) flags, opens only a regular file through osOpenRegularFile and wraps the
 * descriptor with fdopen. Writes go through an optional byte cache (write, writeCache, putBytes)
 * to fwrite, and reads go through turnTo, which writes the cache out and repositions the stream
 * when the direction changes. Every failure passes through fail or failErrno; failErrno alone also
 * records the first failed system call, which close reports ahead of the error field. open must
 * succeed before any transfer, and size, skipping reads and reads all empty the cache first.
 */
#include "framework/files/kavoFileBase.h"

#include "platform/os/osRegularFile.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The stream mode of a set of mode bits; null for a combination without a meaning. POSIX streams
// know no text mode, so the text bit only leaves out the "b".
const char* streamMode(unsigned mode) {
    const bool read = mode & kavoFileBase::kRead;
    const bool write = mode & kavoFileBase::kWrite;
    const bool create = mode & kavoFileBase::kCreate;
    const bool text = mode & kavoFileBase::kText;
    const bool exclusive = mode & kavoFileBase::kExclusive;
    // Invalid combinations give null, so open fails with EINVAL: no direction at all, kCreate
    // without kWrite, or kExclusive without kCreate.
    if (!read && !write) return nullptr;
    if (create && !write) return nullptr;
    if (exclusive && !create) return nullptr;
    // For example kWriteNew | kExclusive gives "wbx", and adding kRead gives "w+bx".
    if (exclusive) return read ? (text ? "w+x" : "w+bx") : (text ? "wx" : "wbx");
    if (create) return read ? (text ? "w+" : "w+b") : (text ? "w" : "wb");
    // kWrite without kCreate appends: a missing file is created, an existing one is never emptied,
    // and kWrite | kRead gives "a+b".
    if (write) return read ? (text ? "a+" : "a+b") : (text ? "a" : "ab");
    return text ? "r" : "rb";
}

// The open(2) flags of the stream mode above: the same access, creation and truncation.
int openFlags(const char* how) {
    // In this file how always comes from streamMode, so text[0] is 'w', 'a' or 'r'.
    const std::string text(how);
    const bool both = text.find('+') != std::string::npos;
    const bool exclusive = text.find('x') != std::string::npos;
    // Traced: "w+bx" gives O_RDWR | O_CREAT | O_TRUNC | O_EXCL, "ab" gives O_WRONLY | O_CREAT |
    // O_APPEND, "rb" gives O_RDONLY.
    switch (text[0]) {
    case 'w':
        return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
    case 'a':
        return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
        return both ? O_RDWR : O_RDONLY;
    }
}

// A zero or negative delay does not sleep.
void waitMs(int delayMs) {
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
}

} // namespace

kavoFileBase::kavoFileBase(const kavoStr& path, unsigned newMode, bool useStream) : streamFlag(useStream) {
    // Inside the base constructor a virtual call reaches only this class's open, so a derived open
    // such as kavoFile's does not run here.
    error = kavoFileBase::open(path, newMode, useStream);
}

kavoFileBase::kavoFileBase(const kavoStr* path, unsigned newMode, bool useStream) : streamFlag(useStream) {
    // With a null path the error stays 0 and the file stays closed.
    if (path) error = kavoFileBase::open(*path, newMode, useStream);
}

kavoFileBase::~kavoFileBase() {
    // close is called without the hard flag and its result is dropped; a caller that needs the
    // outcome must call close or flush itself first.
    if (stream) kavoFileBase::close(false);
    delete[] cache;
}

// --- Failures -------------------------------------------------------------------------------------------

int kavoFileBase::fail(int code) {
    // Only the error field changes, so codes that do not come from a system call never become the
    // failure close reports first.
    error = code;
    return code;
}

int kavoFileBase::failErrno() {
    // errno is read first, before anything can change it.
    const int code = errno ? errno : EIO;
    if (!firstFailure) firstFailure = code;
    return fail(code);
}

int kavoFileBase::checkRead() {
    // A closed file reports kErrNotOpen before any direction check.
    if (!stream) return fail(kErrNotOpen);
    if (!(mode & kRead)) return fail(kErrWrongDirection);
    return 0;
}

int kavoFileBase::checkWrite() {
    if (!stream) return fail(kErrNotOpen);
    if (!(mode & kWrite)) return fail(kErrWrongDirection);
    return 0;
}

bool kavoFileBase::startTransfer(bool writing, const void* buffer, unsigned long long itemSize,
                                 unsigned long long count, unsigned long long* bytes) {
    *bytes = 0;
    if (writing ? checkWrite() : checkRead()) return false;
    // Example: itemSize 2^32 with count 2^32 overflows 64 bits. The INT64_MAX bound also keeps the
    // cast to off_t in the skipping read valid.
    if (__builtin_mul_overflow(itemSize, count, bytes) ||
        *bytes > static_cast<unsigned long long>(INT64_MAX)) {
        *bytes = 0;
        fail(EOVERFLOW);
        return false;
    }
    // Zero bytes is not a failure: no error is stored and the caller returns 0.
    if (!*bytes) return false;
    if (writing && !buffer) {
        fail(EINVAL);
        return false;
    }
    return true;
}

void kavoFileBase::readFailed() {
    failErrno();
    // A stream that fails to read never reaches its end; loops that read until the end must stop.
    readError = true;
}

void kavoFileBase::turnTo(bool writing) {
    // The C library requires a positioning call between reading and writing on one stream.
    if (writing) {
        // fseeko by 0 from the current position is the required positioning call; its result is
        // not checked.
        if (lastOp == tLastOp::read) fseeko(stream, 0, SEEK_CUR);
        lastOp = tLastOp::write;
        return;
    }
    // Cached bytes go out before a read, so the read sees them and the stream order follows the
    // call order.
    if (cacheFill) writeCache();
    if (lastOp == tLastOp::write) fseeko(stream, 0, SEEK_CUR);
    lastOp = tLastOp::read;
}

// --- Opening and closing --------------------------------------------------------------------------------

int kavoFileBase::open(const kavoStr& path, unsigned newMode, bool useStream) {
    // An open file stays open, and its error and first failure are left as they were.
    if (stream) return fail(kErrAlreadyOpen);
    error = 0;
    firstFailure = 0;
    readError = false;
    lastOp = tLastOp::none;
    mode = newMode;
    // Once set, the stream flag stays on for later opens; kText always forces a stream.
    if (useStream || (newMode & kText)) streamFlag = true;
    // Without a stream only the name is kept; stream stays null, so every transfer fails with
    // kErrNotOpen.
    if (!streamFlag) {
        name = path;
        return 0;
    }
    const char* const how = streamMode(newMode);
    if (!how) return fail(EINVAL);
    // Cleared so that an open failing without setting errno is stored as EIO.
    errno = 0;
    // Only a regular file: a folder would fail every read without reaching an end, and a FIFO in
    // the place of a data file would block the opening (and with it a host's start) for ever.
    const int fd = osOpenRegularFile(path.c(), openFlags(how));
    if (fd < 0) return failErrno();
    // The descriptor already carries the creation and truncation; fdopen knows no "x".
    std::string streamHow(how);
    std::erase(streamHow, 'x');
    FILE* const opened = fdopen(fd, streamHow.c_str());
    if (!opened) {
        // Saved because ::close may overwrite errno.
        const int failure = errno;
        ::close(fd);
        errno = failure;
        return failErrno();
    }
    // The stream is set only after both calls succeed, so a failure leaves the file closed.
    stream = opened;
    name = path;
    return 0;
}

int kavoFileBase::reopen(unsigned newMode) {
    // The result is ignored; on a closed file close stores kErrNotOpen, which open then clears.
    close(false);
    // A copy: open assigns the name, which must not be its own argument.
    const kavoStr path(name);
    return open(path, newMode, streamFlag);
}

int kavoFileBase::close(bool hard) {
    if (!stream) return fail(kErrNotOpen);
    // Only a writable file is flushed; write refuses a read-only file, so its cache holds no
    // bytes.
    if (mode & kWrite) flush(hard);
    dropCache();
    errno = 0;
    if (fclose(stream) != 0) failErrno();
    stream = nullptr;
    lastOp = tLastOp::none;
    // Example: an early short write leaves ENOSPC as first failure; it is returned even when a
    // later failure changed the error field.
    return firstFailure ? firstFailure : error;
}

// --- Queries --------------------------------------------------------------------------------------------

bool kavoFileBase::isOpened() const {
    return stream != nullptr;
}
FILE* kavoFileBase::getHandle() const {
    return stream;
}
const kavoStr& kavoFileBase::getName() {
    return name;
}
unsigned kavoFileBase::getMode() const {
    return mode;
}
unsigned kavoFileBase::getType() const {
    return type;
}

void kavoFileBase::setSignal(kavoSignal* readSignal, kavoSignal* writeSignal) {
    signalRead = readSignal;
    signalWrite = writeSignal;
}

unsigned long long kavoFileBase::size() {
    if (!stream) {
        fail(kErrNotOpen);
        return 0;
    }
    // The cache is written out first so the length counts its bytes.
    if (cacheFill) writeCache();
    errno = 0;
    const off_t here = ftello(stream);
    if (here < 0 || fseeko(stream, 0, SEEK_END) != 0) {
        failErrno();
        return 0;
    }
    const off_t end = ftello(stream);
    if (end < 0) failErrno();
    // Restores the position; lastOp becomes none because these seeks are already positioning
    // calls.
    if (fseeko(stream, here, SEEK_SET) != 0) failErrno();
    lastOp = tLastOp::none;
    return end < 0 ? 0 : static_cast<unsigned long long>(end);
}

// A stream file has no asynchronous transfers; 0 for any id.
unsigned long long kavoFileBase::getAsyncReadBytes(unsigned) {
    return 0;
}
unsigned long long kavoFileBase::getAsyncWrittenBytes(unsigned) {
    return 0;
}

int kavoFileBase::getError() const {
    return error;
}

int kavoFileBase::setError(int code) {
    error = code;
    return code;
}

void kavoFileBase::resetError() {
    error = 0;
}

// --- Reading --------------------------------------------------------------------------------------------

unsigned long long kavoFileBase::read(void* buffer, unsigned long long itemSize, unsigned long long count) {
    unsigned long long bytes = 0;
    if (!startTransfer(false, buffer, itemSize, count, &bytes)) return 0;
    // Skipping is a seek from the current position, so the cache goes out first and no turn is
    // needed afterwards.
    if (!buffer) {
        if (cacheFill) writeCache();
        errno = 0;
        if (fseeko(stream, static_cast<off_t>(bytes), SEEK_CUR) != 0) {
            failErrno();
            return 0;
        }
        lastOp = tLastOp::none;
        return bytes;
    }
    turnTo(false);
    errno = 0;
    const std::size_t got = fread(buffer, 1, bytes, stream);
    // A short read without a stream error is the end of the file, not a failure.
    if (got < bytes && ferror(stream)) readFailed();
    return got;
}

unsigned long long kavoFileBase::read1each(int delayMs, void* buffer, unsigned long long itemSize,
                                           unsigned long long count) {
    unsigned long long bytes = 0;
    if (!startTransfer(false, buffer, itemSize, count, &bytes)) return 0;
    unsigned long long total = 0;
    for (unsigned long long i = 0; i < count; ++i) {
        waitMs(delayMs);
        // A null buffer passes null on, so each item is skipped.
        void* const item = buffer ? static_cast<unsigned char*>(buffer) + i * itemSize : nullptr;
        const unsigned long long got = read(item, itemSize, 1);
        total += got;
        // Example: itemSize 4 with 10 bytes left reads two full items, then 2 bytes, and returns
        // 10.
        if (got < itemSize) break;
    }
    return total;
}

long long kavoFileBase::read1line(kavoStr* line) {
    // Cleared first, so a failed or empty read leaves an empty line.
    if (line) line->clear();
    if (checkRead()) return 0;
    turnTo(false);
    std::string bytes;
    long long count = 0;
    for (;;) {
        errno = 0;
        const int ch = getc(stream);
        // An end met before any byte returns 0, as an empty line does; eof() tells them apart.
        if (ch == EOF) {
            if (ferror(stream)) readFailed();
            break;
        }
        if (ch == '\n') break;
        // Carriage returns are neither stored nor counted.
        if (ch == '\r') continue;
        ++count;
        if (line) bytes.push_back(static_cast<char>(ch));
    }
    // Set once from the whole line: pieces set one by one could split a UTF-8 sequence.
    if (line && !bytes.empty()) line->c(bytes.data(), static_cast<int>(bytes.size()));
    return count;
}

// --- Writing --------------------------------------------------------------------------------------------

unsigned long long kavoFileBase::write(const void* buffer, unsigned long long itemSize,
                                       unsigned long long count) {
    unsigned long long bytes = 0;
    if (!startTransfer(true, buffer, itemSize, count, &bytes)) return 0;
    // Example with cacheSize 8 and 6 bytes cached: writing 4 sends the 6 out and caches the 4;
    // writing 12 sends the 6 out, then the 12 straight to the stream.
    if (!cache) return putBytes(buffer, bytes);
    if (bytes > cacheSize - cacheFill) writeCache();
    if (bytes > cacheSize) return putBytes(buffer, bytes);
    std::memcpy(cache + cacheFill, buffer, bytes);
    cacheFill += bytes;
    // Cached bytes count as taken; a failure writing them appears later, in flush or close.
    return bytes;
}

unsigned long long kavoFileBase::write1each(int delayMs, const void* buffer, unsigned long long itemSize,
                                            unsigned long long count) {
    unsigned long long bytes = 0;
    if (!startTransfer(true, buffer, itemSize, count, &bytes)) return 0;
    if (cacheFill) writeCache();
    unsigned long long total = 0;
    for (unsigned long long i = 0; i < count; ++i) {
        waitMs(delayMs);
        // Each item goes straight to the stream through writeFile.
        const unsigned long long put =
            writeFile(static_cast<const unsigned char*>(buffer) + i * itemSize, itemSize, 1);
        total += put;
        if (put < itemSize) break;
    }
    return total;
}

unsigned long long kavoFileBase::writeFile(const void* buffer, unsigned long long itemSize,
                                           unsigned long long count) {
    unsigned long long bytes = 0;
    if (!startTransfer(true, buffer, itemSize, count, &bytes)) return 0;
    return putBytes(buffer, bytes);
}

// Each writeVal writes the value's bytes in the machine's byte order, through the cache like
// write.
unsigned long long kavoFileBase::writeVal(signed char value) {
    return write(&value, sizeof value, 1);
}
unsigned long long kavoFileBase::writeVal(unsigned char value) {
    return write(&value, sizeof value, 1);
}
unsigned long long kavoFileBase::writeVal(short value) {
    return write(&value, sizeof value, 1);
}
unsigned long long kavoFileBase::writeVal(unsigned short value) {
    return write(&value, sizeof value, 1);
}
unsigned long long kavoFileBase::writeVal(int value) {
    return write(&value, sizeof value, 1);
}
unsigned long long kavoFileBase::writeVal(unsigned int value) {
    return write(&value, sizeof value, 1);
}
unsigned long long kavoFileBase::writeVal(float value) {
    return write(&value, sizeof value, 1);
}
unsigned long long kavoFileBase::writeVal(double value) {
    return write(&value, sizeof value, 1);
}

unsigned long long kavoFileBase::putstring(const char* text, unsigned long long count) {
    if (!text) return 0;
    // A count of 0 means the whole text up to its terminator.
    return write(text, 1, count ? count : std::strlen(text));
}

unsigned long long kavoFileBase::putstring(const wchar_t* text, unsigned long long count) {
    if (!text) return 0;
    // The count is in characters, each sizeof(wchar_t) bytes.
    return write(text, sizeof(wchar_t), count ? count : std::wcslen(text));
}

unsigned long long kavoFileBase::printf(const char* pattern, ...) {
    if (checkWrite()) return 0;
    char buffer[kPrintfUnits];
    va_list args;
    va_start(args, pattern);
    errno = 0;
    // vsnprintf returns the full length even when the text did not fit.
    int length = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    if (length < 0) {
        fail(errno ? errno : EILSEQ);
        return 0;
    }
    // Example: a 1500-byte text writes only the 1023 bytes held in the buffer.
    if (length >= kPrintfUnits) length = kPrintfUnits - 1;
    return length ? putstring(buffer, static_cast<unsigned long long>(length)) : 0;
}

unsigned long long kavoFileBase::printf(const wchar_t* pattern, ...) {
    if (checkWrite()) return 0;
    wchar_t buffer[kPrintfUnits] = {};
    va_list args;
    va_start(args, pattern);
    errno = 0;
    int length = std::vswprintf(buffer, kPrintfUnits, pattern, args);
    va_end(args);
    if (length < 0) {
        // The C library gives -1 both for an encoding error and for a text that does not fit, and
        // leaves a cut text unterminated.
        if (errno == EILSEQ) {
            fail(EILSEQ);
            return 0;
        }
        // Terminated by hand so that wcslen measures only the part that was written.
        buffer[kPrintfUnits - 1] = 0;
        length = static_cast<int>(std::wcslen(buffer));
    }
    return length ? putstring(buffer, static_cast<unsigned long long>(length)) : 0;
}

// --- Flushing and the cache -----------------------------------------------------------------------------

int kavoFileBase::flush(bool hard) {
    // A file not open for writing returns that code without touching the stream.
    if (const int code = checkWrite()) return code;
    int result = writeCache();
    if (hard) {
        errno = 0;
        if (fflush(stream) != 0) {
            const int code = failErrno();
            if (!result) result = code;
        }
        // After fflush the stream needs no further positioning call before a read.
        lastOp = tLastOp::none;
    }
    if (result) return result;
    // Without the hard flag an older failure still stored in the error field is returned.
    return hard ? 0 : error;
}

bool kavoFileBase::setCache(unsigned long long bytes) {
    // Bytes that write has already reported as taken are written out, not dropped.
    writeCache();
    dropCache();
    if (bytes) {
        // On failure there is no cache and later writes go straight to the stream; ENOMEM is
        // stored, yet true is returned.
        cache = new (std::nothrow) unsigned char[bytes];
        if (cache)
            cacheSize = bytes;
        else
            fail(ENOMEM);
    }
    return true;
}

int kavoFileBase::flushCache() {
    writeCache();
    return error;
}

int kavoFileBase::writeCache() {
    if (!cacheFill) return 0;
    const unsigned long long bytes = cacheFill;
    // The fill is cleared before writing, so bytes that fail to go out are not written again.
    cacheFill = 0;
    // With no stream the cached bytes are dropped and 0 is returned.
    if (!stream) return 0;
    return putBytes(cache, bytes) < bytes ? error : 0;
}

unsigned long long kavoFileBase::putBytes(const void* buffer, unsigned long long bytes) {
    turnTo(true);
    errno = 0;
    const std::size_t put = fwrite(buffer, 1, bytes, stream);
    // A short fwrite stores errno as the error and, when it is the first since open, as the first
    // failure.
    if (put < bytes) failErrno();
    return put;
}

void kavoFileBase::dropCache() {
    delete[] cache;
    cache = nullptr;
    cacheSize = 0;
    cacheFill = 0;
}
