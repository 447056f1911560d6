#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <type_traits>

// The one lock type of the system. The region is recursive per thread: a function that holds a
// lock may call another that takes the same lock, and leaves it as often as it entered.
// Every operation is virtual so that every lock call goes through the object.
class kavoSyncCritical {
public:
    kavoSyncCritical() = default;
    virtual ~kavoSyncCritical() = default;

    kavoSyncCritical(const kavoSyncCritical&) = delete;
    kavoSyncCritical& operator=(const kavoSyncCritical&) = delete;

    // Enters when the region is free or already held by this thread; never waits.
    virtual bool tryEnter();
    // Waits without limit; returns 0 (callers do not test it).
    virtual int enter();
    // Releases one level of holding; returns 0.
    virtual int leave();

private:
    std::recursive_mutex region;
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
