// The process environment, as the platform layer sees it.
//
// Every environment read of the platform layer goes through the one environment installed here,
// so tests can present any environment (variables set, unset or odd, no account home) without
// changing the real one, which other threads may be reading.
#pragma once

#include <string>

class OsEnvironment {
public:
    virtual ~OsEnvironment() = default;
    // The value of an environment variable; false when it is not set (value then untouched).
    virtual bool variable(const char* name, std::string* value) const = 0;
    // The home folder that the user database records for the current user; false when unknown.
    virtual bool accountHome(std::string* value) const = 0;
};

// The environment in use: the process's own unless another one is installed.
const OsEnvironment& osEnvironment();

// Installs an environment (null restores the process's own) and returns the one installed before
// (null for the process's own). The caller keeps it alive while it is installed.
const OsEnvironment* osSetEnvironment(const OsEnvironment* environment);
