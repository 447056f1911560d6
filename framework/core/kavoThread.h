#pragma once

// kavoThread: runs one function on a POSIX thread. The owner asks for the end (the function polls
// getStatus() or isRunning() and returns), waits for it with or without a time limit and reads the
// function's exit code. The instrument itself runs on the host's threads only.
//
// Status: 0 ended (or never started), 1 end requested, 2 running, -1 ending forced (the wait in
// end() timed out and the thread runs on until its function returns).
//
// What the running thread writes (status, exit code, end count) lives in a block that the object
// and its thread share; the last of the two frees it, so an object destroyed after a forced end
// leaves the thread nothing freed to write to. The function itself is handed the object, though:
// a function that may outlive a forced end must not touch the object after that, and keeping it
// from doing so is the caller's concern.

#include <memory>
#include <pthread.h>

// What end() can wake: a function that sleeps on something of its own gives end() an object whose
// signal() ends that sleep.
class kavoSignal {
public:
    virtual ~kavoSignal() = default;
    virtual void signal() = 0;
};

class kavoThread {
public:
    using tFunc = unsigned int (*)(void* data, kavoThread* thread);

    explicit kavoThread(tFunc func = nullptr, void* data = nullptr);
    // Ends the thread with end(nullptr, -1): waits without limit for a run that is active; a thread
    // whose end was forced before is left to finish on its own.
    virtual ~kavoThread();

    kavoThread(const kavoThread&) = delete;
    kavoThread& operator=(const kavoThread&) = delete;

    // Only while the status is 0: the new function and data, and the end count back to 0.
    virtual void setFunc(tFunc func, void* data);
    // Has no effect.
    virtual void setPriority(int priority);
    // setFunc, then begin().
    virtual int begin(tFunc func, void* data);
    // Only while the status is 0 (otherwise 0 at once): starts the thread and sets the status to
    // 2. 0 on success, else the system's error number.
    virtual int begin();
    // A running thread (status 2) is asked to end (status 1).
    virtual void beforeEnd();
    // Asks an active run to end, wakes it through the signal object when one is given and waits:
    // without limit for a negative time-out in milliseconds, else at most that long. A thread that
    // has not ended by then gets the status -1 and is left running, with two warning lines in the
    // log. Returns the exit code.
    virtual unsigned int end(kavoSignal* signal = nullptr, int timeoutMs = -1);
    // Have no effect.
    virtual void resume();
    virtual void suspend();
    virtual bool isRunning();
    virtual bool isEnded();
    virtual unsigned int getExitCode();
    virtual void setExitCode(unsigned int code);
    // How many runs have ended.
    virtual unsigned int numEnds();
    virtual void numEnds(unsigned int count);
    virtual int getStatus();
    virtual void setStatus(int status);

    // The calling thread's POSIX identity.
    static pthread_t currentThreadID();
    // Starts a detached thread that calls the function once with the data; its result is ignored.
    // The new thread's handle, or 0 when it could not start.
    static pthread_t run(unsigned int (*func)(void*), void* data);
    // Gives up the processor once, then sleeps ms milliseconds when ms is not 0.
    static void yieldOtherThreads(unsigned int ms = 0);

    struct tShared;

private:
    std::shared_ptr<tShared> shared;
    pthread_t handle{};
    bool hasHandle = false;

    // Joins the thread of a run that has ended, so that its resources go back to the system.
    void joinEnded();
};
