// One registered handler of the platform layer (the launcher, the file dialog).
#pragma once

#include <mutex>
#include <utility>

// The handler is copied out under the lock and called outside it, so a call may take its time
// (a modal dialog) or register another handler.
template <class Handler> class OsRegisteredHandler {
public:
    Handler exchange(Handler replacement) {
        std::lock_guard guard(lock);
        std::swap(handler, replacement);
        return replacement;
    }

    bool has() {
        std::lock_guard guard(lock);
        return bool(handler);
    }

    Handler get() {
        std::lock_guard guard(lock);
        return handler;
    }

private:
    std::mutex lock;
    Handler handler;
};
