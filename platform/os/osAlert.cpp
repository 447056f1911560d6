#include "platform/os/osAlert.h"

#include "platform/os/osRegisteredHandler.h"

namespace {
OsRegisteredHandler<OsAlertHandler>& registered() {
    static OsRegisteredHandler<OsAlertHandler> handler;
    return handler;
}
} // namespace

OsAlertHandler osSetAlertHandler(OsAlertHandler handler) {
    return registered().exchange(std::move(handler));
}

bool osHasAlertHandler() {
    return registered().has();
}

int osRunAlert(const OsAlertRequest& request) {
    const OsAlertHandler handler = registered().get();
    return handler ? handler(request) : kOsAlertNoAnswer;
}
