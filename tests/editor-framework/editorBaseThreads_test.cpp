// The queue under threads: producers queueing while the user-interface thread drains, and a
// window opened and closed meanwhile. Also built into the ThreadSanitizer tree.
#include "tests/support/editorHarness.h"
#include "tests/support/logLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kProducers = 2;
constexpr int kPerProducer = 20000;
constexpr int kProducerSpan = 1000000; // producer p queues indexes p * span + 0, 1, 2 ...

// The entries of each producer in the order they were applied.
std::vector<std::vector<int>> byProducer(const std::vector<tTestEditor::Applied>& applied) {
    std::vector<std::vector<int>> out(kProducers);
    for (const auto& entry : applied)
        out.at(static_cast<std::size_t>(entry.index / kProducerSpan)).push_back(entry.index % kProducerSpan);
    return out;
}

bool increasing(const std::vector<int>& sequence) {
    for (std::size_t i = 1; i < sequence.size(); ++i)
        if (sequence[i] <= sequence[i - 1]) return false;
    return true;
}

// Runs the producers and, with toggle, a thread that opens and closes the window, while this
// thread drains until they are done; the window ends closed with toggle.
void run(tTestEditor& editor, bool toggle) {
    std::atomic<int> running{kProducers};
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i)
                editor.addParamChange(p * kProducerSpan + i, static_cast<float>(i));
            --running;
        });
    std::atomic<bool> toggling{toggle};
    std::thread toggler;
    if (toggle) {
        toggler = std::thread([&] {
            int parent = 0;
            while (running.load() > 0) {
                editor.close();
                std::this_thread::yield();
                editor.open(&parent);
            }
            editor.close();
            toggling = false;
        });
    }
    while (running.load() > 0 || toggling.load())
        editor.idle();
    for (auto& thread : threads)
        thread.join();
    if (toggler.joinable()) toggler.join();
    // A closed window keeps nothing for the next open; an open one hands over what remains.
    if (!toggle) editor.idle();
}

TEST(EditorBaseThreads, ProducersKeepTheirOrderAndLoseNothingWhileOpen) {
    tLogLines log; // the growths
    tTestEditor editor(nullptr, 100, 100, 1);
    int parent = 0;
    ASSERT_TRUE(editor.open(&parent));
    run(editor, false);

    for (const auto& sequence : byProducer(editor.applied)) {
        ASSERT_EQ(sequence.size(), static_cast<std::size_t>(kPerProducer));
        EXPECT_TRUE(increasing(sequence));
    }
}

TEST(EditorBaseThreads, AnEntryRacingCloseIsNotLeftForTheNextOpen) {
    tLogLines log;
    tTestEditor editor(nullptr, 100, 100, 1);
    run(editor, true);

    for (const auto& sequence : byProducer(editor.applied))
        EXPECT_TRUE(increasing(sequence));
    EXPECT_EQ(editor.getPendingParamChanges(), 0);
}

TEST(EditorBaseThreads, AnEntryWaitingForTheLockWhileTheWindowClosesIsRefused) {
    tTestEditor editor(nullptr, 100, 100, 1);
    int parent = 0;
    ASSERT_TRUE(editor.open(&parent));
    std::thread producer;
    {
        // The producer finds the window open and waits for the lock, which closing then passes.
        kavoSyncScope hold(editor.queueLock());
        producer = std::thread([&] { editor.addParamChange(1, 0.5f); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        editor.close();
    }
    producer.join();
    EXPECT_EQ(editor.getPendingParamChanges(), 0);
    ASSERT_TRUE(editor.open(&parent));
    editor.idle();
    EXPECT_TRUE(editor.applied.empty());
}

} // namespace
