/*
 * Maps host parameter slots to internal parameter indices and back through the automation map,
 * then names a slot after its parameter.
 */
#include "instrument/state/hostParamText.h"

#include "instrument/files/automationMap.h"
#include "instrument/syncConfig.h"

#include <cstdio>

int hostSlotParam(int slot) {
    if (slot < 0 || slot >= numHostParams) return -1;
    kavoSyncScope hold(syncConfig);
    // Each map entry holds the index plus one, so an empty entry (0) reads back as -1.
    return AUTOMATION_PRM[slot] - 1;
}

int paramHostSlot(int index) {
    if (index < 0 || index >= prm::numParams) return -1;
    kavoSyncScope hold(syncConfig);
    return AUTOMATION_IDX[index] - 1;
}

void hostParamName(const tParamEnv& env, int slot, char* text, std::size_t size) {
    const int index = hostSlotParam(slot);
    if (index < 0) {
        std::snprintf(text, size, "<not assigned>");
        return;
    }
    char name[kParamTextSize];
    paramName(env, index, false, name);
    // The slot prints as three digits: slot 7 gives "007:".
    std::snprintf(text, size, "%03d:%.59s", slot, name);
}
