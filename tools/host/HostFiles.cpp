#include "tools/host/HostFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

bool writeFileSafely(const std::string& path, const void* data, std::size_t size, std::string& error) {
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    int failure = 0; // the errno of the first step that failed
    while (!failure && written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n == 0)
            failure = EIO;
        else if (errno != EINTR)
            failure = errno;
    }
    if (!failure && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && !failure) failure = errno;
    if (!failure && std::rename(part.c_str(), path.c_str()) != 0) failure = errno;
    if (failure) {
        error = "cannot write " + path + ": " + std::strerror(failure);
        std::remove(part.c_str());
        return false;
    }
    return true;
}

bool readWholeFile(const std::string& path, std::size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > limit) {
        error = path + " is larger than " + std::to_string(limit >> 20) + " MiB";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}
