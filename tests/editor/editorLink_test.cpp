// The engine and its drawing editor: what the engine changes reaches the editor's one queue and is
// shown at the next idle, a program change drops what was queued before it and shows everything
// anew, the instance deletes its editor once, and a configuration change from the editor keeps
// what another instance changed since the editor last read the record.
#include "instrument/files/config.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "tests/support/editor/editorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Probe = tOndrixEditorProbe;

const int volume4 = prm::chanIndex(3, prm::chanVolume);

using EditorLink = EditorTest;

TEST_F(EditorLink, AnEngineChangeIsShownAtTheNextIdle) {
    ed.editor().clearRecord();
    ed.engine().setParam(volume4, 0.25f);
    EXPECT_TRUE(ed.editor().displays.empty());
    ed.idle();
    EXPECT_EQ(ed.editor().displays, (std::vector<Probe::Display>{{volume4, 2, 3, prm::chanVolume, 0.25f}}));
}

TEST_F(EditorLink, AProgramChangeDropsWhatWasQueuedAndShowsEveryValueAnew) {
    ed.editor().clearRecord();
    ed.engine().sendParamChange(evSeqStep + 2, 0.5f);
    ed.editor().patchChannelCount = 3;

    ed.host().dispatch(effSetProgram, 0, 0);
    ed.idle();

    EXPECT_EQ(ed.editor().patchChannelCount, 0);
    const std::vector<Probe::Display>& shown = ed.editor().displays;
    ASSERT_GT(shown.size(), static_cast<size_t>(prm::numParams));
    EXPECT_EQ(shown.front(), (Probe::Display{evBulkUpdate, 0, 0, evBulkUpdate, 1.0f}));
    std::vector<Probe::Display> stored;
    for (const Probe::Display& entry : shown) {
        EXPECT_NE(entry.id, evSeqStep + 2);
        if (entry.id >= 0 && entry.id <= prm::lastParam) stored.push_back(entry);
    }
    // The page the program stores opens again and asks for its own values after these.
    ASSERT_GE(stored.size(), static_cast<size_t>(prm::numParams));
    for (int i = 0; i < prm::numParams; ++i) {
        ASSERT_EQ(stored[i].id, i);
        ASSERT_EQ(stored[i].value, ed.engine().program.paramValue(i)) << i;
    }
    // The tempo, the tempo switch and channel 1's name, queued by the editor itself.
    int globals = 0;
    for (const Probe::Display& entry : shown)
        if (entry.id == evBPM || entry.id == evBPMSync || (entry.id == evChanName && entry.value == 0.0f))
            ++globals;
    EXPECT_EQ(globals, 3);
}

// Under AddressSanitizer a second delete fails the run, and LeakSanitizer reports an editor, a
// frame or a view that was never released.
TEST_F(EditorLink, ClosingTheInstanceWithTheWindowOpenDeletesTheEditorOnce) {
    const int before = Probe::deletions();
    ed.closeInstance();
    EXPECT_EQ(Probe::deletions() - before, 1);
}

TEST_F(EditorLink, AChangeFromTheEditorKeepsWhatAnotherInstanceChangedMeanwhile) {
    ed.idle();
    const auto other = ed.makeInstance();
    ASSERT_TRUE(other->built()) << other->error();
    ASSERT_NE(ed.editor().configValue().velocityCurve, 6);
    other->engine().changeConfigValue([](tConfig& shared) { shared.velocityCurve = 6; });

    ed.editor().changeConfigValue([](tConfig& shared) { shared.keepTempo = 1; });

    tConfig shared;
    ed.engine().getConfigValue(&shared);
    EXPECT_EQ(shared.velocityCurve, 6);
    EXPECT_EQ(shared.keepTempo, 1);
    EXPECT_EQ(ed.editor().configValue().velocityCurve, 6);
    EXPECT_EQ(ed.editor().configValue().keepTempo, 1);
}

} // namespace
