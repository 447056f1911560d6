/*
 * Holds the modifier flags in one relaxed atomic; no other data is ordered by it.
 */
#include "platform/os/osKeyModifiers.h"

#include <atomic>

namespace {
std::atomic<unsigned> modifierFlags{0};
}

unsigned osKeyModifierFlags() {
    return modifierFlags.load(std::memory_order_relaxed);
}

void osSetKeyModifierFlags(unsigned flags) {
    modifierFlags.store(flags, std::memory_order_relaxed);
}
