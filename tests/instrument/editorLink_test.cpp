// The engine's link to its editor: the editor comes from the installed factory, the engine's
// reports and its bulk re-send reach the editor's one queue, a program change empties that queue
// before it shows everything anew, and closing the instance deletes the editor exactly once, also
// when the editor is the host's editor as well.
#include "instrument/editorLink.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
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
