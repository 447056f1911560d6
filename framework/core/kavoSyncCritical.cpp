/*
 * Implements a region that one thread holds at a time, and may re-enter. In quickest mode the
 * mutex is the region itself. In fair mode the mutex only guards two ticket counters, and waiters
 * sleep on turnPassed until turn reaches their ticket. holder and depth track nesting once a
 * thread is in.
 */
#include "framework/core/kavoSyncCritical.h"

#include <new>

bool kavoSyncCritical::tryEnter() {
    const std::thread::id self = std::this_thread::get_id();
    // A relaxed load is enough: only this thread ever stores its own id, so no other thread can
    // make it read as equal.
    if (holder.load(std::memory_order_relaxed) == self) {
        ++depth;
        return true;
    }
    if (turns == kavoSyncTurns::quickest) {
        if (!gate.try_lock()) return false;
    } else {
        std::lock_guard<std::mutex> hold(gate);
        // Free only when no ticket is out: with turn 3 and nextTicket 3, this thread draws ticket
        // 3 and holds the region at once.
        if (turn != nextTicket) return false;
        ++nextTicket;
    }
    holder.store(self, std::memory_order_relaxed);
    depth = 1;
    return true;
}

int kavoSyncCritical::enter() {
    const std::thread::id self = std::this_thread::get_id();
    if (holder.load(std::memory_order_relaxed) == self) {
        ++depth;
        return 0;
    }
    if (turns == kavoSyncTurns::quickest) {
        gate.lock();
    } else {
        std::unique_lock<std::mutex> hold(gate);
        const uint64_t ticket = nextTicket++;
        turnPassed.wait(hold, [&] { return turn == ticket; });
    }
    holder.store(self, std::memory_order_relaxed);
    depth = 1;
    return 0;
}

int kavoSyncCritical::leave() {
    if (--depth > 0) return 0;
    holder.store(std::thread::id(), std::memory_order_relaxed);
    if (turns == kavoSyncTurns::quickest) {
        gate.unlock();
        return 0;
    }
    std::lock_guard<std::mutex> hold(gate);
    // Advancing turn admits the next ticket's waiter. When turn now equals nextTicket nobody
    // waits, so no wake is sent.
    ++turn;
    // Under the gate: the next holder may destroy the region as soon as it enters.
    if (turn != nextTicket) turnPassed.notify_all();
    return 0;
}

void kavoProcessLock::make() {
    std::call_once(once, [this] {
        ::new (static_cast<void*>(storage)) kavoSyncCritical;
        made.store(true, std::memory_order_release);
    });
}
