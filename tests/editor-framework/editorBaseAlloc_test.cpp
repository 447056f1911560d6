// A full queue inside a host's audio call: no allocation and no log line on the audio thread,
// the oldest entry lost, and the loss reported and made good by the next drain.
#include "tests/support/allocationCounter.h"
#include "tests/support/editorHarness.h"
#include "tests/support/logLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(EditorBaseAlloc, FullQueueInAnAudioCallLosesTheOldestAndGrowsAtTheNextDrain) {
    tLogLines log;
    tEditorHost host;
    ASSERT_TRUE(host.loadEffect());
    host.start();
    auto* editor = new tTestEditor(host.plugin(), 100, 100, 1); // room for 4
    int parent = 0;
    ASSERT_TRUE(editor->open(&parent));
    for (int i = 1; i <= 4; ++i)
        editor->addParamChange(i, 0.0f);

    long allocations = -1;
    std::size_t linesInBlock = 0;
    static_cast<tEditorTestEffect*>(host.plugin())->onBlock = [&] {
        const std::size_t before = log.lines().size();
        allocationCount = 0;
        countAllocations = true;
        editor->addParamChange(99, 0.0f);
        countAllocations = false;
        allocations = allocationCount.load();
        linesInBlock = log.lines().size() - before;
    };
    host.processReplacing(64);

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(linesInBlock, 0u);
    EXPECT_EQ(editor->getParamChangeCapacity(), 4);
    editor->idle();
    EXPECT_EQ(editor->appliedIndexes(), (std::vector<int>{2, 3, 4, 99}));
    EXPECT_EQ(log.count("(warning) param changes UI lost while full : 1"), 1);
    EXPECT_EQ(log.count("realloc param changes UI : 4 -> 8"), 1);
    EXPECT_EQ(editor->getParamChangeCapacity(), 8);

    // Outside an audio call the same entry grows the queue at once and nothing is lost.
    editor->idle();
    for (int i = 1; i <= 9; ++i)
        editor->addParamChange(i, 0.0f);
    EXPECT_EQ(editor->getParamChangeCapacity(), 16);
    EXPECT_EQ(log.count("realloc param changes UI : 8 -> 16"), 1);
    editor->applied.clear();
    editor->idle();
    EXPECT_EQ(editor->applied.size(), 9u);
    EXPECT_EQ(log.count("lost while full"), 1);
}

} // namespace
