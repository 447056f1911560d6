/*
 * Counts and lists the live engine instances under a process-wide gate and kavoVSTSyncCS. tJoin
 * and tLeave take the gate, the instance's lock and kavoVSTSyncCS in that order, then change the
 * count and the list. tFrozen holds only the gate and copies the list.
 */
#include "instrument/instanceRegistry.h"

#include "framework/shell/kavoVST.h"

#include <algorithm>
#include <functional>

namespace {

// The gate and the list are never destroyed: an instance may still be built or closed on another
// thread while the process exits.
kavoSyncCritical& registryGate() {
    constinit static kavoProcessLock gate;
    return gate;
}

// Both under kavoVSTSyncCS.
int32_t engineInstances = 0;
std::vector<Ondrix*>& liveInstances() {
    static std::vector<Ondrix*>* const list = new std::vector<Ondrix*>;
    return *list;
}

void unlist(Ondrix* instance) {
    std::vector<Ondrix*>& list = liveInstances();
    list.erase(std::remove(list.begin(), list.end(), instance), list.end());
}

} // namespace

tInstanceRegistry::tJoin::tJoin(Ondrix* instance, kavoSyncCritical& instanceLock)
    : gate(registryGate()), own(instanceLock), sync(kavoVSTSyncCS), instance(instance) {
    liveInstances().push_back(instance);
    // The count is taken while all three locks are held, so exactly one joining instance sees 1.
    counted = ++engineInstances;
}

tInstanceRegistry::tJoin::~tJoin() {
    // After done() the instance stays counted and listed when the scope ends.
    if (kept) return;
    unlist(instance);
    --engineInstances;
}

tInstanceRegistry::tLeave::tLeave(Ondrix* instance, kavoSyncCritical& instanceLock)
    : gate(registryGate()), own(instanceLock), sync(kavoVSTSyncCS) {
    unlist(instance);
    // The count never goes below zero.
    counted = engineInstances > 0 ? --engineInstances : 0;
}

tInstanceRegistry::tFrozen::tFrozen() : gate(registryGate()) {
    {
        kavoSyncScope sync(kavoVSTSyncCS);
        // The copy is taken under kavoVSTSyncCS and sorted outside it; the gate keeps the list
        // from changing in between.
        listed = liveInstances();
    }
    std::sort(listed.begin(), listed.end(), std::less<Ondrix*>());
}
