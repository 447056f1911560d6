#include "instrument/state/hostParamText.h"

#include "instrument/files/automationMap.h"

#include <cstdio>

int hostSlotParam(int slot) {
    if (slot < 0 || slot >= numHostParams) return -1;
    return AUTOMATION_PRM[slot] - 1;
}

void hostParamName(const tParamEnv& env, int slot, char* text, std::size_t size) {
    const int index = hostSlotParam(slot);
    if (index < 0) {
        copyHostText(text, "<not assigned>", size);
        return;
    }
    char name[kParamTextSize];
    paramName(env, index, false, name);
    char full[kParamTextSize + 8];
    std::snprintf(full, sizeof full, "%03d:%.59s", slot, name);
    copyHostText(text, full, size);
}

void copyHostText(char* text, const char* source, std::size_t size) {
    if (size == 0) return;
    std::snprintf(text, size, "%s", source);
}
