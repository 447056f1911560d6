/*
 * Gives the host whole-file reads and writes. writeFileSafely hands the bytes to kavoFileAtomic
 * and turns its commit result into a message. readWholeFile opens only regular files, checks the
 * size against a limit before reading, then reads until every byte is in. Both report failure as
 * false with a sentence in error.
 */
#include "tools/host/HostFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/files/kavoFileAtomic.h"
#include "platform/os/osRegularFile.h"

bool writeFileSafely(const std::string& path, const void* data, std::size_t size, std::string& error) {
    // The tool makes no folders: a missing one is a mistyped path.
    kavoFileAtomic file(kavoStr(path.c_str()), kavoFileBase::kWriteNew, false);
    // When opening failed, nothing is written, but commit still runs so that the failure it
    // reports becomes the message.
    if (!file.getError()) file.write(data, 1, size);
    // commit gives 0 on success, or an errno value or kErrNotRegularFile, which gets its own
    // wording because strerror has none for it.
    const int failure = file.commit();
    if (!failure) return true;
    error = "cannot write " + path + ": " +
            (failure == kavoFileBase::kErrNotRegularFile
                 ? "not a regular file (a device, FIFO or socket), left as it is"
                 : std::strerror(failure));
    return false;
}

bool readWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error) {
    // Only a regular file: a FIFO would wait for a writer for ever, and the size of a folder or a
    // device says nothing about what reading it gives.
    const int fd = osOpenRegularFile(path.c_str(), O_RDONLY);
    // errno is saved first because the stat below may change it.
    if (fd < 0) {
        const int failure = errno;
        struct stat entry;
        if (failure == EISDIR)
            error = "cannot read " + path + ": a folder, not a file";
        else if (stat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode))
            error = "cannot read " + path + ": not a regular file (a device, FIFO or socket)";
        else
            error = "cannot open " + path + ": " + std::strerror(failure);
        return false;
    }
    struct stat entry;
    // The size is checked before the buffer is allocated. The message shows the limit in whole
    // MiB: a limit of 16777216 prints 16.
    if (fstat(fd, &entry) != 0 || entry.st_size < 0 ||
        static_cast<unsigned long long>(entry.st_size) > limit) {
        ::close(fd);
        error = path + " is larger than " + std::to_string(limit >> 20) + " MiB";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(entry.st_size));
    std::size_t done = 0;
    // A signal interrupting read is retried. End of file or an error stops the loop, and the check
    // below turns a short read, such as a file that shrank after fstat, into a failure.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (done != bytes.size()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}
