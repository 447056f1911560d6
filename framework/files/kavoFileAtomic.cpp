#include "framework/files/kavoFileAtomic.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

kavoStr temporaryName(const kavoStr& target) {
    kavoStr name(target);
    name.cat(".");
    kavoStr pid;
    pid.format("%ld", static_cast<long>(getpid()));
    name.cat(pid.c());
    name.cat(".tmp");
    return name;
}

} // namespace

kavoFileAtomic::kavoFileAtomic(const kavoStr& targetPath, unsigned mode)
    : kavoFile(static_cast<const kavoStr*>(nullptr), kWriteNew), target(targetPath),
      temporary(temporaryName(targetPath)) {
    error = kavoFile::open(temporary, kWriteNew | (mode & kText), true);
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
