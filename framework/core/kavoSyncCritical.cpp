#include "framework/core/kavoSyncCritical.h"

#include <new>

bool kavoSyncCritical::tryEnter() {
    return region.try_lock();
}

int kavoSyncCritical::enter() {
    region.lock();
    return 0;
}

int kavoSyncCritical::leave() {
    region.unlock();
    return 0;
}

void kavoProcessLock::make() {
    std::call_once(once, [this] {
        ::new (static_cast<void*>(storage)) kavoSyncCritical;
        made.store(true, std::memory_order_release);
    });
}
