/*
 * Backs the platform layer's environment reads with getenv and the user database, behind an atomic
 * pointer through which another environment can stand in. A null pointer means the process's own,
 * and each swap returns the previous one so a caller can restore it.
 */
#include "platform/os/osEnvironment.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

class ProcessEnvironment final : public OsEnvironment {
public:
    bool variable(const char* name, std::string* value) const override {
        const char* text = name ? std::getenv(name) : nullptr;
        if (!text) return false;
        if (value) *value = text;
        return true;
    }

    bool accountHome(std::string* value) const override {
        // The reentrant form: a host may look users up on another thread at the same time.
        long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 1024);
        passwd record{};
        passwd* found = nullptr;
        int error;
        // Each ERANGE doubles the buffer (1024, 2048, and so on) until it reaches 1 MiB; an error
        // still left after that makes the answer false.
        while ((error = getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &found)) == ERANGE &&
               buffer.size() < (1u << 20))
            buffer.resize(buffer.size() * 2);
        if (error != 0 || !found || !found->pw_dir || !*found->pw_dir) return false;
        if (value) *value = found->pw_dir;
        return true;
    }
};

const ProcessEnvironment processEnvironment;
std::atomic<const OsEnvironment*> installed{nullptr};

} // namespace

const OsEnvironment& osEnvironment() {
    const OsEnvironment* environment = installed.load(std::memory_order_acquire);
    return environment ? *environment : processEnvironment;
}

const OsEnvironment* osSetEnvironment(const OsEnvironment* environment) {
    return installed.exchange(environment, std::memory_order_acq_rel);
}
