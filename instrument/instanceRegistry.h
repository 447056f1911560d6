#pragma once

// The engine instances that live in this process. The engine keeps its own count of them and
// changes it in the same critical section (kavoVSTSyncCS) in which the first instance loads the
// process-wide data and the last one saves and frees it, so that the decision and the work cannot
// be split by an instance built or destroyed on another thread.
//
// A gate of its own is taken before kavoVSTSyncCS while an instance is counted in or out. Holding
// only the gate keeps every listed instance alive and lets no new one be counted, without holding
// kavoVSTSyncCS, which the open hook takes inside an instance lock: whoever holds the gate may
// then take instance locks.
//
// Lock order: gate, then kavoVSTSyncCS or instance locks (these by ascending address).

#include "framework/core/kavoSyncCritical.h"

#include <cstdint>
#include <vector>

class Ondrix;

class tInstanceRegistry {
public:
    // For the scope of building an instance: the gate and kavoVSTSyncCS held, the instance counted
    // and listed. Unless done() is called, leaving the scope (an exception while building) counts
    // it out and unlists it again.
    class tJoin {
    public:
        explicit tJoin(Ondrix* instance);
        ~tJoin();
        tJoin(const tJoin&) = delete;
        tJoin& operator=(const tJoin&) = delete;

        // Live instances including this one: 1 for the first.
        int32_t count() const { return counted; }
        void done() { kept = true; }

    private:
        kavoSyncScope gate;
        kavoSyncScope sync;
        Ondrix* const instance;
        int32_t counted;
        bool kept = false;
    };

    // For the scope of taking an instance apart: the gate and kavoVSTSyncCS held, the instance
    // counted out and unlisted.
    class tLeave {
    public:
        explicit tLeave(Ondrix* instance);
        tLeave(const tLeave&) = delete;
        tLeave& operator=(const tLeave&) = delete;

        // Live instances left: 0 for the last.
        int32_t count() const { return counted; }

    private:
        kavoSyncScope gate;
        kavoSyncScope sync;
        int32_t counted;
    };

    // For its scope no instance is counted in or out; instances() are the live ones, by ascending
    // address, the order in which their locks are taken.
    class tFrozen {
    public:
        tFrozen();
        tFrozen(const tFrozen&) = delete;
        tFrozen& operator=(const tFrozen&) = delete;

        const std::vector<Ondrix*>& instances() const { return listed; }

    private:
        kavoSyncScope gate;
        std::vector<Ondrix*> listed;
    };
};
