/*
 * Holds the process's test hook; the store releases, pairing with the inline acquire load.
 */
#include "instrument/engineCallHook.h"

std::atomic<tEngineCallHook*> currentEngineCallHook{nullptr};

void setEngineCallHook(tEngineCallHook* hook) {
    currentEngineCallHook.store(hook, std::memory_order_release);
}
