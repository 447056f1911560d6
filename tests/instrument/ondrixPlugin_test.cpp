// The instrument's plug-in library as a host sees it: loaded through its exported entry point and
// driven through the dispatcher and the processing slots only.
#include "tests/support/InProcessHost.h"
#include "tests/support/libraryExports.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

TEST(OndrixPlugin, ExportsOnlyItsTwoEntryPoints) {
    EXPECT_EQ(exportedSymbols(ondrixPluginPath()), (std::set<std::string>{"VSTPluginMain", "main"}));
}

class OndrixPluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.loadOndrix()) << host.error(); }

    bool allOutputsAre(float value, int32_t frames) const {
        for (int32_t channel = 0; channel < 4; ++channel)
            for (int32_t i = 0; i < frames; ++i)
                if (host.output(channel)[static_cast<std::size_t>(i)] != value) return false;
        return true;
    }
    // Below `limit` on every output: the instrument's buses carry a noise of about 1e-16 that keeps
    // its filters out of denormal numbers, far below anything audible.
    bool allOutputsBelow(float limit, int32_t frames) const {
        for (int32_t channel = 0; channel < 4; ++channel)
            for (int32_t i = 0; i < frames; ++i)
                if (!(std::fabs(host.output(channel)[static_cast<std::size_t>(i)]) < limit)) return false;
        return true;
    }

    tTempFolder temp; // the instance makes its user folder and log file in here
    InProcessHost host;
};

TEST_F(OndrixPluginTest, RecordIsTheInstrumentsBeforeAnyOtherRequest) {
    const AEffect* record = host.effect();
    EXPECT_EQ(record->magic, kEffectMagic);
    EXPECT_EQ(record->uniqueID, vstFourCC('Z', 'M', 'K', 'T'));
    EXPECT_EQ(record->numPrograms, 1);
    EXPECT_EQ(record->numParams, 128);
    EXPECT_EQ(record->numInputs, 0);
    EXPECT_EQ(record->numOutputs, 4);
    const int32_t wanted = effFlagsIsSynth | effFlagsCanReplacing | effFlagsProgramChunks;
    EXPECT_EQ(record->flags & (wanted | effFlagsHasEditor), wanted);
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 1470);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.dispatch(effGetVstVersion), kVstVersion);
    EXPECT_EQ(host.effectName(), "Ondrix");
    EXPECT_EQ(host.vendorString(), "Kestrova");
    EXPECT_EQ(host.productString(), "Ondrix");
}

// The instance makes its editor at the host's open request and from then on offers it; it cannot
// open without a parent window, and it goes with the instance (closing it twice would show
// under AddressSanitizer).
TEST_F(OndrixPluginTest, TheEditorIsOfferedFromTheOpenRequestOn) {
    EXPECT_EQ(host.effect()->flags & effFlagsHasEditor, 0);
    host.start();
    EXPECT_EQ(host.effect()->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 745);
    EXPECT_EQ(rect->bottom - rect->top, 595);
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, nullptr), 0);
    host.dispatch(effEditClose);
}

TEST_F(OndrixPluginTest, CanDoTable) {
    const struct {
        const char* text;
        int32_t answer;
    } cases[] = {
        {"receiveVstEvents", 1},   {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", 1}, {"sendVstEvents", -1},
        {"offline", -1},           {"", -1},
        {"receiveVstEventsX", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host.canDo(c.text), c.answer) << c.text;
}

TEST_F(OndrixPluginTest, EveryResumeAsksForMidiOnceAndRepeatsChangeNothing) {
    host.start();
    EXPECT_EQ(host.calls(audioMasterWantMidi), 1);
    host.resume();
    EXPECT_EQ(host.calls(audioMasterWantMidi), 1);
    host.suspend();
    host.suspend();
    host.resume();
    EXPECT_EQ(host.calls(audioMasterWantMidi), 2);
}

TEST_F(OndrixPluginTest, AnswersEveryBlockWithSilence) {
    constexpr int32_t frames = 256;
    // Before the first resume: the replacing slot clears what the host's buffers held, the adding
    // slot leaves them as they are.
    host.fillOutputs(0.25f, frames);
    host.process(frames);
    EXPECT_TRUE(allOutputsAre(0.25f, frames));
    host.processReplacing(frames);
    EXPECT_TRUE(allOutputsAre(0.0f, frames));

    host.start();
    host.sendMidi({{0, 0x90, 60, 100}, {10, 0x90, 64, 100}});
    host.fillOutputs(0.25f, frames);
    host.processReplacing(frames);
    EXPECT_TRUE(allOutputsBelow(1e-12f, frames)); // no voices yet
}

TEST_F(OndrixPluginTest, TextsAndStateQueriesOfAFreshInstance) {
    EXPECT_EQ(host.programName(), "");
    // No host parameter is assigned to an internal parameter yet.
    EXPECT_EQ(host.parameterName(0), "<not assigned>");
    EXPECT_EQ(host.parameterDisplay(0), "");
    EXPECT_EQ(host.parameterDisplay(128), "");
    EXPECT_EQ(host.getParameter(0), 0.0f);
    // The chunk is the whole program record; four bytes are no record.
    EXPECT_EQ(host.getChunk().size(), 115236u);
    EXPECT_EQ(host.setChunk({1, 2, 3, 4}), 0);
}

} // namespace
