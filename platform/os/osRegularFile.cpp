/*
 * Opens a path with open(2) semantics, but returns the descriptor only when it refers to a regular
 * file. The type is checked with fstat on the opened descriptor, so the check and the open concern
 * the same object.
 */
#include "platform/os/osRegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int osOpenRegularFile(const char* path, int flags, mode_t mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    // O_NONBLOCK keeps an open of a FIFO from waiting for its other end.
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        // Only what is no regular file answers a non-blocking open so (a FIFO without a reader).
        if (errno == ENXIO) errno = EACCES;
        return -1;
    }
    struct stat status;
    int failure = 0;
    if (fstat(fd, &status) != 0)
        failure = errno;
    else if (S_ISDIR(status.st_mode))
        failure = EISDIR;
    else if (!S_ISREG(status.st_mode))
        failure = EACCES;
    else if ((flags & O_NONBLOCK) == 0) {
        // The caller's flags lacked O_NONBLOCK, so it is cleared again, and later reads and writes
        // block as usual.
        const int current = fcntl(fd, F_GETFL);
        if (current == -1 || fcntl(fd, F_SETFL, current & ~O_NONBLOCK) == -1) failure = errno;
    }
    // failure holds the errno to report. close may change errno, so errno is set again after it.
    if (failure) {
        ::close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}
