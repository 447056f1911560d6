#include "framework/files/kavoFileAtomic.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

// Counts the saves of the process, so that two threads saving one target each get their own
// temporary file instead of emptying each other's.
std::atomic<unsigned long long> saveCount{0};

kavoStr temporaryName(const kavoStr& target) {
    kavoStr name(target);
    kavoStr tail;
    tail.format(".%ld.%llu.tmp", static_cast<long>(getpid()), saveCount.fetch_add(1) + 1);
    name.cat(tail.c());
    return name;
}

} // namespace

kavoFileAtomic::kavoFileAtomic(const kavoStr& targetPath, unsigned mode)
    : kavoFile(static_cast<const kavoStr*>(nullptr), kWriteNew), target(targetPath),
      temporary(temporaryName(targetPath)) {
    // Created new: a name that is taken after all (a leftover of a process with the same id) fails
    // the save rather than sharing the file.
    error = kavoFile::open(temporary, kWriteNew | kExclusive | (mode & kText), true);
    created = error == 0;
}

kavoFileAtomic::~kavoFileAtomic() {
    discard();
}

const kavoStr& kavoFileAtomic::getTarget() const {
    return target;
}

int kavoFileAtomic::commit() {
    if (!isOpened()) {
        discard();
        // A failed open, an earlier commit, or nothing opened at all.
        const int code = firstFailure ? firstFailure : error;
        return code ? code : fail(kErrNotOpen);
    }
    flush(true);
    errno = 0;
    if (fsync(fileno(stream)) != 0) failErrno();
    int result = close(false);
    if (!result) {
        errno = 0;
        if (std::rename(temporary.c(), target.c()) == 0)
            created = false;
        else
            result = failErrno();
    }
    discard();
    return result;
}

void kavoFileAtomic::discard() {
    if (isOpened()) close(false);
    if (created) unlink(temporary.c());
    created = false;
}
