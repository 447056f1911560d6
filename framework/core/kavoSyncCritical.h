#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>

// In which order threads that find a region held get in.
enum class kavoSyncTurns {
    // In the order they asked. A thread that leaves and at once enters again (the audio thread,
    // block after block) queues behind whoever waited meanwhile, so another thread's call gets its
    // turn after the block that runs instead of waiting for a gap between blocks that a busy
    // render thread never leaves. For the locks held long: an instance, the configuration.
    fair,
    // Whichever is quickest, as a plain mutex does: a thread that comes back at once gets in again
    // without waiting for the others to wake. For the locks held for a few fields only and taken
    // very often by two threads at once (the editor's queue: one queues many changes a block, the
    // other takes them out one at a time), where handing over at every turn would put both to
    // sleep and wake them at every entry.
    quickest,
};

// The one lock type of the system. The region is recursive per thread: a function that holds a
// lock may call another that takes the same lock, and leaves it as often as it entered; a holder
// that enters again never queues.
//
// Every operation is virtual so that every lock call goes through the object.
class kavoSyncCritical {
public:
    explicit kavoSyncCritical(kavoSyncTurns turns = kavoSyncTurns::fair) : turns(turns) {}
    virtual ~kavoSyncCritical() = default;

    kavoSyncCritical(const kavoSyncCritical&) = delete;
    kavoSyncCritical& operator=(const kavoSyncCritical&) = delete;

    // Enters when the region is free (a fair one: nobody holds it or waits for it) or already
    // held by this thread; never waits.
    virtual bool tryEnter();
    // Waits for this thread's turn, without limit; returns 0 (callers do not test it).
    virtual int enter();
    // Releases one level of holding; the last one lets the next thread in. Returns 0.
    virtual int leave();

private:
    const kavoSyncTurns turns;
    // The holder, compared without the gate only by a thread that asks whether it is itself.
    std::atomic<std::thread::id> holder{};
    // The holder's levels of holding; touched only by the holder.
    int depth = 0;
    // Fair: guards the two tickets, held for a few instructions only, never while waiting for a
    // turn. Quickest: the region itself, held from the first enter to the last leave.
    std::mutex gate;
    std::condition_variable turnPassed;
    // The ticket the next thread to ask will draw, and the ticket whose turn it is: a fair region
    // is free when they are equal.
    uint64_t nextTicket = 0;
    uint64_t turn = 0;
};

// A lock of the whole process. Hosts call exit while their audio thread is still inside a block,
// and the static destructors then run under that thread: a lock that one of them destroyed would
// be left by the block afterwards. So the lock is made in static storage on first use and never
// destroyed; its holder has no destructor, and nothing is registered to run at exit. The holder is
// constant-initialised, so that it is usable from any static initialiser too. Used as the lock
// itself (kavoSyncScope hold(syncConfig)).
class kavoProcessLock {
public:
    constexpr kavoProcessLock() = default;

    kavoProcessLock(const kavoProcessLock&) = delete;
    kavoProcessLock& operator=(const kavoProcessLock&) = delete;

    kavoSyncCritical& lock() {
        if (!made.load(std::memory_order_acquire)) make();
        return *std::launder(reinterpret_cast<kavoSyncCritical*>(storage));
    }
    operator kavoSyncCritical&() { return lock(); }

    bool tryEnter() { return lock().tryEnter(); }
    int enter() { return lock().enter(); }
    int leave() { return lock().leave(); }

private:
    void make();

    alignas(kavoSyncCritical) std::byte storage[sizeof(kavoSyncCritical)]{};
    std::once_flag once;
    std::atomic<bool> made{false};
};
static_assert(std::is_trivially_destructible_v<kavoProcessLock>);

// Holds a region for one scope, so that an early return cannot leave it entered.
class kavoSyncScope {
public:
    explicit kavoSyncScope(kavoSyncCritical& sync) : held(sync) { held.enter(); }
    ~kavoSyncScope() { held.leave(); }

    kavoSyncScope(const kavoSyncScope&) = delete;
    kavoSyncScope& operator=(const kavoSyncScope&) = delete;

private:
    kavoSyncCritical& held;
};
