#include "framework/core/kavoThread.h"
#include "tests/support/logLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using tClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Waits at most ten seconds for the condition; every wait of these tests is bounded.
template <typename Condition> bool within(Condition holds) {
    const auto deadline = tClock::now() + 10s;
    while (!holds()) {
        if (tClock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A thread function that holds until the test opens the gate (or ten seconds pass).
struct tGate {
    std::atomic<int> calls{0};
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    std::atomic<bool> returned{false};
};

unsigned int waitAtGate(void* data, kavoThread*) {
    tGate& gate = *static_cast<tGate*>(data);
    ++gate.calls;
    gate.entered = true;
    within([&] { return gate.open.load(); });
    gate.returned = true;
    return 3;
}

// A thread function as the owner expects one: it runs until asked to end.
unsigned int runUntilAsked(void* data, kavoThread* thread) {
    tGate& gate = *static_cast<tGate*>(data);
    ++gate.calls;
    gate.entered = true;
    within([&] { return !thread->isRunning(); });
    return 11;
}

class tGateSignal : public kavoSignal {
public:
    explicit tGateSignal(tGate& gate) : gate(gate) {}
    void signal() override { gate.open = true; }

private:
    tGate& gate;
};

TEST(Thread, BeginWhileRunningStartsNoSecondRun) {
    tGate gate;
    kavoThread thread(&waitAtGate, &gate);
    EXPECT_EQ(thread.begin(), 0);
    ASSERT_TRUE(within([&] { return gate.entered.load(); }));
    EXPECT_EQ(thread.begin(), 0);
    EXPECT_TRUE(thread.isRunning());

    // The signal object opens the gate that the function waits at.
    tGateSignal signal(gate);
    EXPECT_EQ(thread.end(&signal, -1), 3u);
    EXPECT_TRUE(thread.isEnded());
    EXPECT_EQ(gate.calls.load(), 1);
    EXPECT_EQ(thread.numEnds(), 1u);
}

TEST(Thread, RunThatEndsOnItsOwnKeepsItsExitCodeAndCanStartAgain) {
    tGate gate;
    gate.open = true;
    kavoThread thread;
    ASSERT_EQ(thread.begin(&waitAtGate, &gate), 0);
    ASSERT_TRUE(within([&] { return thread.numEnds() == 1; }));
    EXPECT_TRUE(thread.isEnded());
    EXPECT_EQ(thread.getExitCode(), 3u);

    ASSERT_EQ(thread.begin(), 0);
    ASSERT_TRUE(within([&] { return thread.numEnds() == 2; }));
    EXPECT_EQ(gate.calls.load(), 2);
}

TEST(Thread, EndWithoutLimitWaitsForAFunctionThatPollsIsRunning) {
    tGate gate;
    kavoThread thread(&runUntilAsked, &gate);
    ASSERT_EQ(thread.begin(), 0);
    ASSERT_TRUE(within([&] { return gate.entered.load(); }));
    EXPECT_EQ(thread.end(nullptr, -1), 11u);
    EXPECT_TRUE(thread.isEnded());
    EXPECT_EQ(thread.numEnds(), 1u);
}

// The forced end leaves the thread running; destroying the object then must not leave the thread
// writing into freed memory once its function returns (the sanitizers watch).
TEST(Thread, ForcedEndReturnsAtOnceAndTheObjectMayGoBeforeTheThread) {
    tGate gate;
    tLogLines log;
    auto* thread = new kavoThread(&waitAtGate, &gate);
    ASSERT_EQ(thread->begin(), 0);
    ASSERT_TRUE(within([&] { return gate.entered.load(); }));

    const auto started = tClock::now();
    thread->end(nullptr, 0);
    EXPECT_LT(tClock::now() - started, 5s) << "the end waited for the function";
    EXPECT_EQ(thread->getStatus(), -1);
    EXPECT_EQ(log.count("(warning) kavoThread::end((nil), 0) - forced ending... ("), 1);
    EXPECT_EQ(log.count("(warning) kavoThread::end() - forced ended ("), 1);

    delete thread;
    gate.open = true;
    ASSERT_TRUE(within([&] { return gate.returned.load(); }));
    // The thread's last writes follow its function's return.
    std::this_thread::sleep_for(100ms);
}

TEST(Thread, RunCallsItsFunctionOnce) {
    static std::atomic<int> calls{0};
    calls = 0;
    const pthread_t handle = kavoThread::run(
        [](void*) -> unsigned int {
            ++calls;
            return 0;
        },
        nullptr);
    EXPECT_NE(handle, pthread_t{});
    ASSERT_TRUE(within([] { return calls.load() == 1; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.load(), 1);
}

} // namespace
