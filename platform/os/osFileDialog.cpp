/*
 * Forwards a file dialog request to the registered handler, or cancels it when none is registered.
 */
#include "platform/os/osFileDialog.h"

#include "platform/os/osRegisteredHandler.h"

namespace {
OsRegisteredHandler<OsFileDialog>& registered() {
    static OsRegisteredHandler<OsFileDialog> handler;
    return handler;
}
} // namespace

OsFileDialog osSetFileDialog(OsFileDialog dialog) {
    return registered().exchange(std::move(dialog));
}

bool osHasFileDialog() {
    return registered().has();
}

bool osRunFileDialog(const OsFileDialogRequest& request, std::vector<std::string>* chosen) {
    const OsFileDialog handler = registered().get();
    if (!handler) return false;
    // The paths go to a local list first, so *chosen stays untouched when the handler cancels.
    std::vector<std::string> paths;
    if (!handler(request, &paths)) return false;
    if (chosen) *chosen = std::move(paths);
    return true;
}
