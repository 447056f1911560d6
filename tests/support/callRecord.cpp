/*
 * Keeps one list of notes behind one mutex, both function-local statics created on first use by
 * any caller. notedCalls() returns a copy, which later notes do not change.
 */
#include "tests/support/callRecord.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& noteLock() {
    static std::mutex lock;
    return lock;
}

std::vector<tCallNote>& notes() {
    static std::vector<tCallNote> list;
    return list;
}

} // namespace

void noteCall(const void* instance, std::string call) {
    std::lock_guard guard(noteLock());
    notes().push_back({instance, std::move(call)});
}

std::vector<tCallNote> notedCalls() {
    std::lock_guard guard(noteLock());
    return notes();
}

void clearNotedCalls() {
    std::lock_guard guard(noteLock());
    notes().clear();
}
