/*
 * Forwards launch requests to the registered handler; a missing handler and a refusal both give
 * false.
 */
#include "platform/os/osLauncher.h"

#include "platform/os/osRegisteredHandler.h"

namespace {
OsRegisteredHandler<OsLauncher>& registered() {
    static OsRegisteredHandler<OsLauncher> handler;
    return handler;
}
} // namespace

OsLauncher osSetLauncher(OsLauncher launcher) {
    return registered().exchange(std::move(launcher));
}

bool osHasLauncher() {
    return registered().has();
}

bool osLaunch(const OsLaunchRequest& request) {
    const OsLauncher handler = registered().get();
    // The handler runs only when one is registered.
    return handler && handler(request);
}
