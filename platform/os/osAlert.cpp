#include "platform/os/osAlert.h"

#include "platform/os/osRegisteredHandler.h"

#include <deque>
#include <mutex>

namespace {

// Enough for every bank a first start can find damaged, few enough to answer.
constexpr std::size_t kMostHeldAlerts = 8;

OsRegisteredHandler<OsAlertHandler>& registered() {
    static OsRegisteredHandler<OsAlertHandler> handler;
    return handler;
}

std::mutex& heldLock() {
    static std::mutex lock;
    return lock;
}

std::deque<OsAlertRequest>& held() {
    static std::deque<OsAlertRequest> alerts;
    return alerts;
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
    if (handler) return handler(request);
    // A message with nothing to choose waits for the first window; a question cannot.
    if (request.buttons.size() <= 1) {
        std::lock_guard guard(heldLock());
        held().push_back(request);
        if (held().size() > kMostHeldAlerts) held().pop_front();
    }
    return kOsAlertNoAnswer;
}

void osShowHeldAlerts() {
    const OsAlertHandler handler = registered().get();
    if (!handler) return;
    std::deque<OsAlertRequest> shown;
    {
        std::lock_guard guard(heldLock());
        if (held().empty()) return;
        shown.swap(held());
    }
    for (const OsAlertRequest& request : shown)
        handler(request);
}
