#include "tools/host/HostFiles.h"

#include <cstring>
#include <fstream>

#include "framework/files/kavoFileAtomic.h"

bool writeFileSafely(const std::string& path, const void* data, std::size_t size, std::string& error) {
    // The tool makes no folders: a missing one is a mistyped path.
    kavoFileAtomic file(kavoStr(path.c_str()), kavoFileBase::kWriteNew, false);
    if (!file.getError()) file.write(data, 1, size);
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
