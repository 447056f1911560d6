#pragma once

// The engine instances that live in this process. The engine keeps its own count of them and
// changes it in the same critical section (kavoVSTSyncCS) in which the first instance loads the
// process-wide data and the last one saves and frees it, so that the decision and the work cannot
// be split by an instance built or destroyed on another thread.
//
// A gate of its own is taken first while an instance is counted in or out. Holding only the gate
// keeps every listed instance alive and lets no new one be counted, without holding
// kavoVSTSyncCS, which the open hook takes inside an instance lock: whoever holds the gate may
// then take instance locks. The instance's own lock comes between the gate and kavoVSTSyncCS, as
// in the open hook: the work of the first and the last instance calls operations that take it.
//
// Lock order: gate, instance locks (several by ascending address), kavoVSTSyncCS.

#include "framework/core/kavoSyncCritical.h"

#include <cstdint>
#include <vector>

class Ondrix;

class tInstanceRegistry {
public:
    // For the scope of building an instance: the gate, the instance's lock and kavoVSTSyncCS held,
    // the instance counted and listed. Unless done() is called, leaving the scope (an exception
    // while building) counts it out and unlists it again.
    class tJoin {
    public:
        tJoin(Ondrix* instance, kavoSyncCritical& instanceLock);
        ~tJoin();
        tJoin(const tJoin&) = delete;
        tJoin& operator=(const tJoin&) = delete;

        // Live instances including this one: 1 for the first.
        int32_t count() const { return counted; }
        void done() { kept = true; }

    private:
        kavoSyncScope gate;
        kavoSyncScope own;
        kavoSyncScope sync;
        Ondrix* const instance;
        int32_t counted;
        bool kept = false;
    };

    // For the scope of taking an instance apart: the gate, the instance's lock and kavoVSTSyncCS
    // held, the instance counted out and unlisted.
    class tLeave {
    public:
        tLeave(Ondrix* instance, kavoSyncCritical& instanceLock);
        tLeave(const tLeave&) = delete;
        tLeave& operator=(const tLeave&) = delete;

        // Live instances left: 0 for the last.
        int32_t count() const { return counted; }

    private:
        kavoSyncScope gate;
        kavoSyncScope own;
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
