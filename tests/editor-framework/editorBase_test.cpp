// The editor base on the test editor: the queue's order, refusals and drains, the registry by
// tag, the edit depth, the size passed to the host, the audio-call mark and the road from the
// shell's sendParamChange.
#include "framework/platform/kavoWnd.h"
#include "framework/shell/kavoVSTInstrument.h"
#include "platform/gui/CControl.h"
#include "platform/vst24/vstAudioCall.h"
#include "tests/support/editorHarness.h"
#include "tests/support/logLines.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using VSTGUI::CControl;
using VSTGUI::CRect;

void* floatBits(float value) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(std::bit_cast<uint32_t>(value)));
}

// A loaded test plug-in with a test editor of one parameter (a queue of 4 entries), open.
class EditorBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.loadEffect());
        editor = new tTestEditor(host.plugin(), 300, 200, 1);
        ASSERT_TRUE(editor->open(&parent));
    }
    void TearDown() override {
        for (CControl* control : made)
            control->forget();
    }

    // A control of the tag, registered with the editor.
    CControl* control(int tag, float value = 0.0f) {
        auto* made1 = new CControl(CRect(0, 0, 10, 10), nullptr, tag);
        made1->setValue(value);
        made.push_back(made1);
        editor->addControl(made1);
        return made1;
    }

    tLogLines log;
    tEditorHost host;
    tTestEditor* editor = nullptr; // owned by the plug-in
    int parent = 0;
    std::vector<CControl*> made;
};

TEST_F(EditorBase, KeepsQueuedOrderAcrossWrapAroundAndGrowth) {
    // Two entries drained leave the write position in the middle of the ring of 4.
    editor->addParamChange(100, 0.0f);
    editor->addParamChange(101, 0.0f);
    editor->idle();
    editor->applied.clear();
    for (int i = 1; i <= 5; ++i)
        editor->addParamChange(i, static_cast<float>(i) / 10.0f);

    EXPECT_EQ(editor->getParamChangeCapacity(), 8);
    EXPECT_EQ(log.count("(warning) realloc param changes UI : 4 -> 8"), 1);
    editor->idle();
    ASSERT_EQ(editor->appliedIndexes(), (std::vector<int>{1, 2, 3, 4, 5}));
    for (const auto& entry : editor->applied)
        EXPECT_FLOAT_EQ(entry.asFloat(), static_cast<float>(entry.index) / 10.0f);
    EXPECT_EQ(editor->getPendingParamChanges(), 0);
}

TEST_F(EditorBase, RefusesNegativeIndexesAndEntriesWhileClosed) {
    editor->addParamChange(-1, 0.5f);
    editor->addParamChange(-2, nullptr);
    EXPECT_EQ(editor->getPendingParamChanges(), 0);

    editor->addParamChange(7, 0.5f);
    editor->close(); // drops the pending entry
    editor->addParamChange(8, 0.5f);
    EXPECT_FALSE(editor->isWindowOpen());
    EXPECT_EQ(editor->getPendingParamChanges(), 0);

    ASSERT_TRUE(editor->open(&parent));
    editor->addParamChange(9, 0.5f);
    editor->doClose();
    editor->idle();
    EXPECT_TRUE(editor->applied.empty());
}

TEST_F(EditorBase, DrainAppliesRequeuedEntriesButAtMostItsStartingCapacity) {
    // An entry queued while applying another comes in the same drain.
    editor->onApply = [&](int index, void*) {
        if (index == 1) editor->addParamChange(2, 0.0f);
    };
    editor->addParamChange(1, 0.0f);
    editor->idle();
    EXPECT_EQ(editor->appliedIndexes(), (std::vector<int>{1, 2}));

    // A handler that always queues its own index again cannot hold the thread.
    editor->applied.clear();
    editor->onApply = [&](int index, void*) { editor->addParamChange(index, 0.0f); };
    editor->addParamChange(3, 0.0f);
    editor->idle();
    EXPECT_EQ(editor->applied.size(), 4u);
    EXPECT_EQ(editor->getPendingParamChanges(), 1);
    editor->idle();
    EXPECT_EQ(editor->applied.size(), 8u);
}

TEST_F(EditorBase, AppliedValuesReachEveryControlOfTheTag) {
    CControl* a = control(2, 0.9f);
    CControl* b = control(2, 0.9f);
    control(3, 0.9f);
    editor->onCreated();

    const auto upperBitsSet = reinterpret_cast<void*>(static_cast<uintptr_t>(0xDEADBEEF00000000ull) |
                                                      reinterpret_cast<uintptr_t>(floatBits(0.25f)));
    struct Case {
        void* value;
        float shown;
    } const cases[] = {{nullptr, 0.0f}, {floatBits(0.75f), 0.75f}, {upperBitsSet, 0.25f}};
    for (const Case& c : cases) {
        editor->addParamChange(2, c.value);
        editor->idle();
        EXPECT_FLOAT_EQ(a->getValue(), c.shown);
        EXPECT_FLOAT_EQ(b->getValue(), c.shown);
    }
    EXPECT_FLOAT_EQ(editor->doGetParameter(3), 0.9f);
}

TEST_F(EditorBase, RegistryReachesEveryControlOfOneTag) {
    // Tags registered out of order, three of tag 5 among them, at the ends of the sorted copy too.
    control(9);
    CControl* five[] = {control(5, 0.1f), nullptr, nullptr};
    control(1);
    five[1] = control(5, 0.2f);
    control(7);
    five[2] = control(5, 0.3f);
    control(0);
    EXPECT_EQ(editor->findControl(5), -1); // not indexed yet
    editor->onCreated();
    CControl* late = control(4);

    const float one = editor->doGetParameter(5);
    EXPECT_TRUE(one == 0.1f || one == 0.2f || one == 0.3f);
    editor->doSetParameter(5, 0.6f);
    editor->setControlsVisible(5, false);
    for (CControl* c : five) {
        EXPECT_FLOAT_EQ(c->getValue(), 0.6f);
        EXPECT_FALSE(c->isVisible());
    }
    for (int tag : {0, 1, 7, 9}) {
        const int at = editor->findControl(tag);
        ASSERT_GE(at, 0) << tag;
        EXPECT_FLOAT_EQ(editor->getControlValue(at, tag), 0.0f) << tag;
        EXPECT_FALSE(editor->setControlValue(at, tag + 100, 1.0f)) << tag; // wrong tag: untouched
    }
    EXPECT_EQ(editor->findControl(6), -1);
    EXPECT_EQ(editor->findControl(-1), -1);
    EXPECT_EQ(editor->findControl(late->getTag()), -1);
    EXPECT_FLOAT_EQ(editor->doGetParameter(6), 0.0f);
}

TEST_F(EditorBase, EditDepthNeverGoesBelowZero) {
    editor->doEndEdit(1);
    EXPECT_EQ(editor->getEditDepth(), 0);
    editor->doBeginEdit(1);
    editor->doBeginEdit(2);
    editor->doEndEdit(2);
    editor->doEndEdit(1);
    editor->doEndEdit(1);
    EXPECT_EQ(editor->getEditDepth(), 0);
}

TEST_F(EditorBase, WindowSizeReachesTheHostOnlyWhenItChanges) {
    host.clearRecord();
    EXPECT_TRUE(editor->updateWindowSize());
    EXPECT_EQ(editor->view().frame(), (OsRect{0, 0, 300, 200}));
    editor->view().setFrame(OsRect{0, 0, 1, 1}); // a second resize would show
    EXPECT_FALSE(editor->updateWindowSize());
    EXPECT_EQ(host.calls(audioMasterSizeWindow), 1);
    EXPECT_EQ(editor->view().frame(), (OsRect{0, 0, 1, 1}));

    // A new rectangle goes to the window and the host, whose answer comes back.
    editor->setRect(450, 300);
    host.setEditAnswer(0);
    EXPECT_FALSE(editor->updateWindowSize());
    EXPECT_EQ(host.calls(audioMasterSizeWindow), 2);
    EXPECT_EQ(editor->view().frame(), (OsRect{0, 0, 450, 300}));

    // Without a window nothing is asked.
    editor->close();
    editor->setRect(500, 300);
    EXPECT_FALSE(editor->updateWindowSize());
    EXPECT_EQ(host.calls(audioMasterSizeWindow), 2);
}

TEST_F(EditorBase, AudioCallsAreMarkedOnTheirThread) {
    auto* effect = static_cast<tEditorTestEffect*>(host.plugin());
    std::vector<bool> marks;
    effect->onBlock = [&] { marks.push_back(vstInAudioCall()); };
    effect->onParameter = [&](int32_t, float) { marks.push_back(vstInAudioCall()); };
    host.processReplacing(32);
    host.setParameter(0, 0.5f);
    EXPECT_EQ(marks, (std::vector<bool>{true, true}));
    EXPECT_FALSE(vstInAudioCall());
}

// An instrument of the shell that reports one value from every block.
class ReportingInstrument : public kavoVSTInstrument {
public:
    explicit ReportingInstrument(audioMasterCallback host)
        : kavoVSTInstrument(host, 1, 4, 0, 2, "Kestrova", "Report", 0x01000000,
                            vstFourCC('R', 'e', 'p', 't')) {}

protected:
    void doProcessReplacing(float**, float** outputs, int32_t frames) override {
        for (int channel = 0; channel < 2; ++channel)
            for (int32_t i = 0; i < frames; ++i)
                outputs[channel][i] = 0.0f;
        sendParamChange(++blocks, 0.5f);
    }

private:
    int blocks = 0;
};

TEST(EditorBaseShell, SendParamChangeReachesTheQueueOnlyWhileOpen) {
    tLogLines log;
    tEditorHost host;
    ASSERT_TRUE(
        host.loadEffect([](audioMasterCallback callback) { return new ReportingInstrument(callback); }));
    host.start();
    auto* editor = new tTestEditor(host.plugin(), 300, 200, 4);
    int parent = 0;

    host.processReplacing(64); // block 1, closed
    ASSERT_TRUE(editor->open(&parent));
    host.processReplacing(64); // block 2, open
    editor->idle();
    editor->close();
    host.processReplacing(64); // block 3, closed
    editor->idle();

    ASSERT_EQ(editor->appliedIndexes(), (std::vector<int>{2}));
    EXPECT_FLOAT_EQ(editor->applied[0].asFloat(), 0.5f);
}

} // namespace
