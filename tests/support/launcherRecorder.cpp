/*
 * Registers a launcher that records each request and answers with the current acceptance, both
 * under the mutex the query methods take. The destructor puts back the launcher that registration
 * returned.
 */
#include "tests/support/launcherRecorder.h"

tLauncherRecorder::tLauncherRecorder() {
    previous = osSetLauncher([this](const OsLaunchRequest& request) {
        std::lock_guard guard(lock);
        recorded.push_back(request);
        return accepting;
    });
}

tLauncherRecorder::~tLauncherRecorder() {
    osSetLauncher(previous);
}

void tLauncherRecorder::accept(bool accepted) {
    std::lock_guard guard(lock);
    accepting = accepted;
}

std::vector<OsLaunchRequest> tLauncherRecorder::requests() const {
    std::lock_guard guard(lock);
    return recorded;
}

// Each query copies under the lock, so the caller holds a snapshot.
std::vector<std::string> tLauncherRecorder::targets() const {
    std::lock_guard guard(lock);
    std::vector<std::string> found;
    for (const OsLaunchRequest& request : recorded)
        found.push_back(request.target);
    return found;
}

void tLauncherRecorder::clear() {
    std::lock_guard guard(lock);
    recorded.clear();
}
