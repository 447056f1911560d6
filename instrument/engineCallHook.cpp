#include "instrument/engineCallHook.h"

#include <atomic>

namespace {
std::atomic<tEngineCallHook*> currentHook{nullptr};
} // namespace

void setEngineCallHook(tEngineCallHook* hook) {
    currentHook.store(hook, std::memory_order_release);
}

tEngineCallHook* engineCallHook() {
    return currentHook.load(std::memory_order_acquire);
}
