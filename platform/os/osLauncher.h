// Opening a file or a web address with the default application.
//
// Whatever can do that on this machine registers itself as the one handler; with none registered
// every request fails.
#pragma once

#include <functional>
#include <string>

struct OsLaunchRequest {
    enum class Kind { url, file };
    Kind kind = Kind::file;
    std::string target; // UTF-8: the address or the file's path
    // Set by the handler when it found no program to open the target with; the caller then writes
    // one warning line, since the handler itself logs nothing.
    mutable bool noProgram = false;
};

// True when the request was accepted.
using OsLauncher = std::function<bool(const OsLaunchRequest&)>;

// Registers the handler (an empty one removes it) and returns the one registered before.
OsLauncher osSetLauncher(OsLauncher launcher);
bool osHasLauncher();

// Passes the request to the handler; false when none is registered or it refuses.
bool osLaunch(const OsLaunchRequest& request);
