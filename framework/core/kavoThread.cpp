/*
 * Runs a kavoThread's function on a POSIX thread and tracks each run in a shared block guarded by
 * its own lock. begin creates the thread with a heap start record that holds a shared_ptr to the
 * block, so the block stays valid after the object is gone. The body waits until begin has set a
 * nonzero status, then runs the function. Under the lock it stores the exit code, status 0 and one
 * more end. end asks for the end, waits, then joins or detaches the handle. run starts an
 * unrelated detached thread that has none of this state.
 */
#include "framework/core/kavoThread.h"

#include "framework/core/kavoLog.h"
#include "framework/core/kavoSyncCritical.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <sched.h>
#include <unistd.h>

// Everything the running thread writes, so that it never writes into a freed object.
struct kavoThread::tShared {
    // Guards every field below; both the owner and the running thread take it.
    kavoSyncCritical lock;
    int status = 0;
    unsigned int exitCode = 0;
    // Raised once per completed run; setFunc resets it.
    unsigned int endCount = 0;
    tFunc func = nullptr;
    void* data = nullptr;
};

namespace {

// What a new thread is handed; it frees it.
struct tStart {
    std::shared_ptr<kavoThread::tShared> shared;
    kavoThread* thread;
    kavoThread::tFunc func;
    void* data;
};

struct tRunStart {
    unsigned int (*func)(void*);
    void* data;
};

// The handle as the log shows it.
const void* handleText(pthread_t handle) {
    std::uintptr_t value = 0;
    static_assert(sizeof handle <= sizeof value, "a thread handle fits a pointer");
    std::memcpy(&value, &handle, sizeof handle);
    return reinterpret_cast<const void*>(value);
}

void* threadBody(void* argument) {
    // Frees the start record when the body returns; the shared_ptr inside keeps the block alive
    // until then.
    std::unique_ptr<tStart> start(static_cast<tStart*>(argument));
    kavoThread::tShared& shared = *start->shared;
    for (;;) {
        {
            kavoSyncScope hold(shared.lock);
            // begin holds the lock across pthread_create and sets status 2 only afterwards, so
            // status 0 here means begin has not finished yet.
            if (shared.status != 0) break;
        }
        kavoThread::yieldOtherThreads();
    }
    // A null function ends the run at once with exit code 0.
    const unsigned int code = start->func ? start->func(start->data, start->thread) : 0;
    kavoSyncScope hold(shared.lock);
    shared.exitCode = code;
    // The last write under the lock: joinEnded joins only once it sees 0.
    shared.status = 0;
    ++shared.endCount;
    return nullptr;
}

void* runBody(void* argument) {
    // Copies the record before freeing it, so the call needs no heap memory.
    const tRunStart start = *static_cast<tRunStart*>(argument);
    delete static_cast<tRunStart*>(argument);
    start.func(start.data);
    return nullptr;
}

} // namespace

kavoThread::kavoThread(tFunc func, void* data) : shared(std::make_shared<tShared>()) {
    shared->func = func;
    shared->data = data;
}

kavoThread::~kavoThread() {
    end(nullptr, -1);
}

void kavoThread::setFunc(tFunc func, void* data) {
    kavoSyncScope hold(shared->lock);
    // Any nonzero status, including 1 and -1, keeps the current function.
    if (shared->status != 0) return;
    shared->func = func;
    shared->data = data;
    shared->endCount = 0;
}

void kavoThread::setPriority(int) {}

int kavoThread::begin(tFunc func, void* data) {
    setFunc(func, data);
    return begin();
}

int kavoThread::begin() {
    kavoSyncScope hold(shared->lock);
    // Already active or forced: returns 0 without starting a second thread.
    if (shared->status != 0) return 0;
    // A run that ended on its own is still to be joined before its handle is replaced.
    joinEnded();
    auto* start = new tStart{shared, this, shared->func, shared->data};
    const int result = pthread_create(&handle, nullptr, &threadBody, start);
    if (result != 0) {
        delete start;
        handle = pthread_t{};
        hasHandle = false;
        return result;
    }
    hasHandle = true;
    // Set while the lock is still held; the new body spins until it sees this.
    shared->status = 2;
    return 0;
}

void kavoThread::beforeEnd() {
    kavoSyncScope hold(shared->lock);
    if (shared->status == 2) shared->status = 1;
}

unsigned int kavoThread::end(kavoSignal* signal, int timeoutMs) {
    // Only statuses 1 and 2 wait. At -1, joinEnded below does nothing, because the status stays
    // nonzero until the old thread finishes.
    if (getStatus() > 0) {
        beforeEnd();
        if (signal) signal->signal();
        if (timeoutMs < 0) {
            while (getStatus() != 0)
                yieldOtherThreads(1);
        } else {
            // With a time-out of 0 the deadline is now, so the loop exits at once and the check
            // below forces the end unless the run had already ended.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            while (getStatus() != 0 && std::chrono::steady_clock::now() < deadline)
                yieldOtherThreads(1);
            kavoSyncScope hold(shared->lock);
            // Checked again under the lock, because the thread may have ended since the last poll.
            if (shared->status != 0) {
                shared->status = -1;
                __log(3, true, "kavoThread::end(%p, %d) - forced ending... (%p)", static_cast<void*>(signal),
                      timeoutMs, handleText(handle));
            }
        }
        if (getStatus() == -1) {
            __log(3, true, "kavoThread::end() - forced ended (%p)", handleText(handle));
            // The thread keeps the shared block alive until its function returns.
            if (hasHandle) pthread_detach(handle);
            hasHandle = false;
            handle = pthread_t{};
        }
    }
    {
        kavoSyncScope hold(shared->lock);
        joinEnded();
    }
    return getExitCode();
}

void kavoThread::joinEnded() {
    // A nonzero status means the body may still be running its function, and a join would block
    // until it returns.
    if (!hasHandle || shared->status != 0) return;
    // The body has set the status 0 as its last step; what remains is its return.
    pthread_join(handle, nullptr);
    hasHandle = false;
    handle = pthread_t{};
}

void kavoThread::resume() {
    // Only takes and releases the lock.
    kavoSyncScope hold(shared->lock);
}

void kavoThread::suspend() {
    kavoSyncScope hold(shared->lock);
}

bool kavoThread::isRunning() {
    return getStatus() == 2;
}

bool kavoThread::isEnded() {
    return getStatus() == 0;
}

unsigned int kavoThread::getExitCode() {
    kavoSyncScope hold(shared->lock);
    return shared->exitCode;
}

void kavoThread::setExitCode(unsigned int code) {
    kavoSyncScope hold(shared->lock);
    shared->exitCode = code;
}

unsigned int kavoThread::numEnds() {
    kavoSyncScope hold(shared->lock);
    return shared->endCount;
}

void kavoThread::numEnds(unsigned int count) {
    kavoSyncScope hold(shared->lock);
    shared->endCount = count;
}

int kavoThread::getStatus() {
    kavoSyncScope hold(shared->lock);
    return shared->status;
}

void kavoThread::setStatus(int status) {
    kavoSyncScope hold(shared->lock);
    shared->status = status;
}

pthread_t kavoThread::currentThreadID() {
    return pthread_self();
}

pthread_t kavoThread::run(unsigned int (*func)(void*), void* data) {
    if (!func) return pthread_t{};
    auto* start = new tRunStart{func, data};
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, &runBody, start) != 0) {
        delete start;
        return pthread_t{};
    }
    pthread_detach(thread);
    return thread;
}

void kavoThread::yieldOtherThreads(unsigned int ms) {
    sched_yield();
    // For example, ms 5 sleeps 5000 microseconds after the yield.
    if (ms != 0) usleep(static_cast<useconds_t>(ms) * 1000u);
}
