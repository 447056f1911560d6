#pragma once

#include <mutex>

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
