/*
 * Wraps kavoFileBase's open, read and write to keep a byte position beside the stdio stream, and
 * maps seeking, position and end of file onto that stream. The constructors pass no path to the
 * base and open through kavoFile::open, so the folder step for kWriteNew and the rewind both
 * apply. Errors go through fail or failErrno and the return values.
 */
#include "framework/files/kavoFile.h"

#include <cerrno>

#include "framework/files/kavoFileUtil.h"

namespace {
constexpr unsigned kTypeFile = 100;
}

kavoFile::kavoFile(const kavoStr& path, unsigned newMode, bool useStream)
    : kavoFileBase(static_cast<const kavoStr*>(nullptr), newMode, true) {
    type = kTypeFile;
    error = kavoFile::open(path, newMode, useStream);
}

kavoFile::kavoFile(const kavoStr* path, unsigned newMode, bool useStream)
    : kavoFileBase(static_cast<const kavoStr*>(nullptr), newMode, true) {
    type = kTypeFile;
    // A null path leaves the file closed with no error set here.
    if (path) error = kavoFile::open(*path, newMode, useStream);
}

int kavoFile::open(const kavoStr& path, unsigned newMode, bool useStream) {
    if (isOpened()) return fail(kErrAlreadyOpen);
    // All bits of kWriteNew must be set, not just one of them.
    if ((newMode & kWriteNew) == kWriteNew) {
        kavoStr folder;
        kavoStr subfolder;
        path.splitPath(&folder, &subfolder, nullptr, nullptr);
        folder += subfolder;
        folder.detachSlash();
        // A folder that cannot be made shows as the failure of the open below.
        kavoDirectoryMake(folder, true);
    }
    const int result = kavoFileBase::open(path, newMode, useStream);
    // Reset before the rewind, which then takes the stream's offset through seek.
    position = 0;
    if (result == 0 && isOpened()) rewind();
    return result;
}

unsigned long long kavoFile::read(void* buffer, unsigned long long itemSize, unsigned long long count) {
    const unsigned long long bytes = kavoFileBase::read(buffer, itemSize, count);
    position += bytes;
    return bytes;
}

bool kavoFile::readAtMost(std::string* out, unsigned long long limit) {
    out->clear();
    char piece[16384];
    for (unsigned long long got = 0; (got = read(piece, 1, sizeof piece)) > 0;) {
        // Written as a subtraction so it cannot overflow, since size never exceeds limit. With
        // limit 20000, a first piece of 16384 leaves 3616, and a second full piece fails.
        if (got > limit - out->size()) {
            fail(EFBIG);
            out->clear();
            return false;
        }
        out->append(piece, static_cast<std::size_t>(got));
    }
    return true;
}

unsigned long long kavoFile::write(const void* buffer, unsigned long long itemSize,
                                   unsigned long long count) {
    const unsigned long long bytes = kavoFileBase::write(buffer, itemSize, count);
    position += bytes;
    return bytes;
}

unsigned long long kavoFile::seek(long long offset, tSeekBase base) {
    if (!stream) {
        fail(kErrNotOpen);
        return 0;
    }
    writeCache();
    const int whence = base == seekStart ? SEEK_SET : base == seekEnd ? SEEK_END : SEEK_CUR;
    // Cleared so that failErrno does not pick up a value left by an earlier call.
    errno = 0;
    if (fseeko(stream, static_cast<off_t>(offset), whence) != 0)
        failErrno();
    else
        lastOp = tLastOp::none;
    const off_t here = ftello(stream);
    // Updated from the stream even when the seek failed.
    if (here >= 0) position = static_cast<unsigned long long>(here);
    return position;
}

unsigned long long kavoFile::rewind() {
    return seek(0, seekStart);
}

unsigned long long kavoFile::pos() {
    if (!stream) {
        fail(kErrNotOpen);
        return 0;
    }
    errno = 0;
    const off_t here = ftello(stream);
    if (here < 0) {
        failErrno();
        return position;
    }
    // Counts cacheFill bytes beyond the stream's own offset.
    position = static_cast<unsigned long long>(here) + cacheFill;
    return position;
}

bool kavoFile::eof() {
    if (!stream) {
        fail(kErrNotOpen);
        return true;
    }
    // A file not opened for reading never reports its end.
    if (!(mode & kRead)) return false;
    return readError || feof(stream);
}
