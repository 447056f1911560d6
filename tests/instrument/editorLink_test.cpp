// The engine's link to its editor: the editor comes from the installed factory, the engine's
// reports and its bulk re-send reach the editor's one queue, a program change empties that queue
// before it shows everything anew, and closing the instance deletes the editor exactly once, also
// when the editor is the host's editor as well.
#include "instrument/chanState.h"
#include "instrument/editorLink.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

tEditorNote note(int index, float value) {
    return {index, std::bit_cast<uint32_t>(value)};
}

const int volume4 = prm::chanIndex(3, prm::chanVolume);

// An opened instance whose editor is the host's editor too, as the drawing editor will be.
class EditorLink : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        instance->host.dispatch(effOpen);
        ASSERT_NE(dynamic_cast<tHostEditorRecorder*>(engine().editor), nullptr);
        ASSERT_EQ(engine().getEditor(), dynamic_cast<AEffEditor*>(engine().editor));
        instance->clearNotifications();
        instance->editor().clearCounts();
    }

    const tEditorFactoryScope editors{tEditorFactoryScope::tKind::hostEditor};
};

TEST_F(EditorLink, TheEnginesReportsAndItsBulkReSendReachTheOneQueue) {
    engine().setParam(volume4, 0.25f);
    EXPECT_EQ(instance->notifications(), std::vector<tEditorNote>{note(volume4, 0.25f)});

    instance->clearNotifications();
    engine().updateGlobalParams(false);
    const std::vector<tEditorNote> notes = instance->notifications();
    ASSERT_EQ(notes.size(), prm::numGlobal + 2u);
    EXPECT_EQ(notes.front(), note(evBulkUpdate, 1.0f));
    for (int i = 0; i < prm::numGlobal; ++i)
        EXPECT_EQ(notes[i + 1], note(i, engine().program.paramValue(i))) << i;
    EXPECT_EQ(notes.back(), note(evBulkUpdate, 0.0f));
    EXPECT_EQ(instance->editor().updateGlobalParamsCalls, 1);
}

TEST_F(EditorLink, AProgramChangeDropsWhatWasQueuedAndTheBulkReSendFollows) {
    engine().setParam(volume4, 0.25f);
    engine().sendParamChange(evSeqStep + 2, 0.5f);
    instance->editor().patchChannelCount = 3;

    instance->host.dispatch(effSetProgram, 0, 0);

    EXPECT_EQ(instance->editor().resetParamChangesCalls, 1);
    EXPECT_EQ(instance->editor().patchChannelCount, 0);
    EXPECT_EQ(instance->editor().updateGlobalParamsCalls, 1);
    const std::vector<tEditorNote> notes = instance->notifications();
    ASSERT_GT(notes.size(), static_cast<size_t>(prm::numParams));
    EXPECT_EQ(notes.front(), note(evBulkUpdate, 1.0f));
    // Every stored value once, in order, from the program: nothing queued before the change is left.
    std::vector<tEditorNote> stored;
    for (const tEditorNote& n : notes) {
        EXPECT_NE(n.index, evSeqStep + 2);
        if (n.index >= 0 && n.index <= prm::lastParam) stored.push_back(n);
    }
    ASSERT_EQ(stored.size(), static_cast<size_t>(prm::numParams));
    for (int i = 0; i < prm::numParams; ++i)
        ASSERT_EQ(stored[i], note(i, engine().program.paramValue(i)));
}

// The block's reports reach the queue of whichever editor the shell holds at that block: all of
// them, each once, and none into an editor replaced or taken back before it. Under
// AddressSanitizer a report into the queue of an editor already deleted fails the run.
TEST_F(EditorLink, TheBlocksReportsReachTheQueueOfTheEditorHeldNow) {
    InProcessHost& host = instance->host;
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch(effSetBlockSize, 0, 64);
    host.resume();
    const auto first = std::make_shared<tEditorNotes>();
    const auto second = std::make_shared<tEditorNotes>();
    // One block; what each queue received from it: the instrument's own editor's, first, second.
    const auto block = [&] {
        for (const auto& notes : {first, second})
            notes->clear();
        instance->clearNotifications();
        host.processReplacing(64);
        std::vector<std::vector<int>> indexes;
        for (const std::vector<tEditorNote>& notes :
             {instance->notifications(), first->entries(), second->entries()}) {
            indexes.emplace_back();
            for (const tEditorNote& n : notes)
                indexes.back().push_back(n.index);
        }
        return indexes;
    };

    // The instrument's own editor, the host's as well: master levels and clip lamps, every
    // channel's level, two LFO readings of each melody channel, the beat lamp.
    const std::vector<int> reports = block()[0];
    int melodyChannels = 0;
    for (const tChanState& chan : engine().stateLive.chan)
        melodyChannels += chan.mode == chanModeMelody ? 1 : 0;
    ASSERT_EQ(reports.size(), 4u + 2u + prm::numChans + 2u * melodyChannels + 1u);
    const std::vector<int> none;

    auto* replacement = new tEditorRecorder(first);
    engine().setEditor(replacement); // the instrument still owns its editor
    EXPECT_EQ(block(), (std::vector{none, reports, none}));

    engine().setEditor(new tEditorRecorder(second));
    delete replacement;
    EXPECT_EQ(block(), (std::vector{none, none, reports}));

    AEffEditor* taken = engine().getEditor();
    engine().setEditor(nullptr);
    delete taken;
    EXPECT_EQ(block(), (std::vector{none, none, none}));

    // An editor that shows no changes: nothing reaches any queue.
    engine().setEditor(new AEffEditor);
    EXPECT_EQ(block(), (std::vector{none, none, none}));

    // The instrument's editor given back: its queue has every report again, once.
    taken = engine().getEditor();
    engine().setEditor(dynamic_cast<AEffEditor*>(engine().editor));
    delete taken;
    EXPECT_EQ(block(), (std::vector{reports, none, none}));
}

using EditorLifetime = EngineTest;

// Under AddressSanitizer a second delete (the shell deleting a host's editor the instrument has
// already deleted) fails the run, and LeakSanitizer reports an editor never deleted.
TEST_F(EditorLifetime, ClosingTheInstanceDeletesItsEditorOnce) {
    for (const auto kind : {tEditorFactoryScope::tKind::link, tEditorFactoryScope::tKind::hostEditor}) {
        for (const bool opened : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << static_cast<int>(kind) << (opened ? " opened" : ""));
            const tEditorFactoryScope editors(kind);
            auto fresh = makeInstance();
            ASSERT_TRUE(fresh->built()) << fresh->error();
            if (opened) fresh->host.dispatch(effOpen);
            const int before = tEngineEditorRecorder::deletions();

            fresh->close();

            EXPECT_EQ(editors.made(), opened ? 1 : 0);
            EXPECT_EQ(tEngineEditorRecorder::deletions() - before, opened ? 1 : 0);
        }
    }
}

} // namespace
