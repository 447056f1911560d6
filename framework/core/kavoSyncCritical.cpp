#include "framework/core/kavoSyncCritical.h"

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
