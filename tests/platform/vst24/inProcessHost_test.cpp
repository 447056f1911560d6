// A built plug-in library, loaded through its exported entry point and driven by the in-process
// host: the test synthesizer stands in for the instrument.
#include "tests/support/InProcessHost.h"
#include "tests/support/libraryExports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Returns the index of the first nonzero sample among the first frames samples, or -1 if all are
// zero; frames must not exceed samples.size(), since indexing is unchecked.
int firstSoundingSample(const std::vector<float>& samples, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i)
        if (samples[static_cast<std::size_t>(i)] != 0.0f) return i;
    return -1;
}

// The set comparison fails on any extra or missing exported name.
TEST(PluginLibrary, ExportsOnlyItsTwoEntryPoints) {
    EXPECT_EQ(exportedSymbols(testSynthPath()), (std::set<std::string>{"VSTPluginMain", "main"}));
}

// With the host answering version 0, loading must fail with the "built no plug-in instance" error
// after exactly one version query.
TEST(PluginLibrary, EntryPointBuildsNothingForAHostWithoutAVersion) {
    InProcessHost host;
    host.setHostVersion(0);
    EXPECT_FALSE(host.loadTestSynth());
    EXPECT_NE(host.error().find("built no plug-in instance"), std::string::npos) << host.error();
    EXPECT_EQ(host.calls(audioMasterVersion), 1);
}

// Both an absent absolute path and a bare library name must fail with the "no such file" error.
TEST(PluginLibrary, RefusesWhatIsNoPluginLibrary) {
    InProcessHost host;
    EXPECT_FALSE(host.load("/nonexistent/plugin.so"));
    EXPECT_NE(host.error().find("no such file"), std::string::npos) << host.error();
    // A bare name is a file in the current folder, never a library from the system's path.
    EXPECT_FALSE(host.load("libc.so.6"));
    EXPECT_NE(host.error().find("no such file"), std::string::npos) << host.error();
}

// A fatal failure in SetUp skips the test body, so every fixture test starts with the synthesizer
// loaded and reports the host's error otherwise.
class InProcessHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.loadTestSynth()) << host.error(); }
    InProcessHost host;
};

TEST_F(InProcessHostTest, RecordAndTextsAreThoseOfTheLibrary) {
    const AEffect* record = host.effect();
    EXPECT_EQ(record->uniqueID, vstFourCC('O', 't', 's', 'y'));
    EXPECT_EQ(record->numOutputs, 4);
    EXPECT_EQ(record->numInputs, 0);
    EXPECT_EQ(record->numParams, 2);
    // Only these three flag bits are compared; other flags may be set.
    EXPECT_EQ(record->flags & (effFlagsIsSynth | effFlagsCanReplacing | effFlagsProgramChunks),
              effFlagsIsSynth | effFlagsCanReplacing | effFlagsProgramChunks);
    // The host's pointer in the reserved slot is left alone.
    EXPECT_EQ(record->resvd1, reinterpret_cast<intptr_t>(&host));
    EXPECT_EQ(host.effectName(), "Test Synth");
    EXPECT_EQ(host.vendorString(), "Kestrova");
    EXPECT_EQ(host.parameterName(0), "Gain");
    EXPECT_EQ(host.parameterDisplay(0), "0.50");
    // canDo answers 1 for yes and -1 for no.
    EXPECT_EQ(host.canDo("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.canDo("offline"), -1);
}

// For each delta, a note-on (0x90) must first sound at exactly that sample of the 512-frame block,
// with 511 the last one, and the note-off (0x80) must leave the next block silent; start also asks
// for MIDI once.
TEST_F(InProcessHostTest, NotesSoundFromTheSampleOfTheirEvent) {
    host.start();
    EXPECT_EQ(host.calls(audioMasterWantMidi), 1);
    for (int32_t delta : {0, 1, 100, 511}) {
        SCOPED_TRACE(delta);
        host.sendMidi({{delta, 0x90, 69, 127}});
        host.processReplacing(512);
        EXPECT_EQ(firstSoundingSample(host.output(0), 512), delta);
        EXPECT_FLOAT_EQ(host.output(1)[static_cast<std::size_t>(delta)], 0.5f); // velocity 127 x gain 0.5
        host.sendMidi({{0, 0x80, 69, 0}});
        host.processReplacing(512);
        EXPECT_EQ(firstSoundingSample(host.output(0), 512), -1);
    }
}

// Tempo 140 and position 8 come back on outputs 2 and 3 as 0.140 and 0.008. Clearing the flags
// gives 0, and no answer at all gives -1, with one time request per block, three in all.
TEST_F(InProcessHostTest, TimeInformationIsAnsweredAsTheTestSetsIt) {
    host.start();
    VstTimeInfo time{};
    time.tempo = 140.0;
    time.ppqPos = 8.0;
    time.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
    host.setTimeInfo(time);
    host.processReplacing(64);
    EXPECT_FLOAT_EQ(host.output(2)[0], 0.140f);
    EXPECT_FLOAT_EQ(host.output(3)[0], 0.008f);
    EXPECT_EQ(host.lastTimeFilter(), 0x602);

    time.flags = 0;
    host.setTimeInfo(time);
    host.processReplacing(64);
    EXPECT_EQ(host.output(2)[0], 0.0f);

    host.setTimeInfo(std::nullopt);
    host.processReplacing(64);
    EXPECT_EQ(host.output(2)[0], -1.0f);
    EXPECT_EQ(host.calls(audioMasterGetTime), 3);
}

// Of the two controller messages (0xB0), only controller 1 must produce automation: one record for
// parameter 1 with value 1.0 from data 127, which getParameter then reads back.
TEST_F(InProcessHostTest, ControllerMovesAreRecordedAsAutomation) {
    host.start();
    host.sendMidi({{10, 0xB0, 1, 127}, {20, 0xB0, 7, 100}});
    host.processReplacing(64);
    const auto automation = host.automation();
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0].index, 1);
    EXPECT_EQ(automation[0].value, 1.0f);
    EXPECT_EQ(host.getParameter(1), 1.0f);
}

// The 8-byte chunk carries gain 0.8 into a fresh instance, while a 3-byte chunk is refused with 0
// and leaves the value unchanged.
TEST_F(InProcessHostTest, ChunkMovesStateToASecondInstanceOfTheSameLibrary) {
    host.setParameter(0, 0.8f);
    const std::vector<uint8_t> chunk = host.getChunk();
    ASSERT_EQ(chunk.size(), 8u);

    InProcessHost second;
    ASSERT_TRUE(second.loadTestSynth()) << second.error();
    EXPECT_EQ(second.getParameter(0), 0.5f); // instances share the library, not their state
    EXPECT_EQ(second.setChunk(chunk), 1);
    EXPECT_EQ(second.getParameter(0), 0.8f);
    EXPECT_EQ(second.setChunk({1, 2, 3}), 0);
    EXPECT_EQ(second.getParameter(0), 0.8f);
}

// Outputs are prefilled with 0.25 so that written silence differs from untouched buffers. After
// resume the synth asks for MIDI a second time, and the note sent while suspended must never
// sound.
TEST_F(InProcessHostTest, EventsAndBlocksAreDroppedWhileSuspended) {
    host.start();
    host.suspend();
    host.sendMidi({{0, 0x90, 60, 100}});
    host.fillOutputs(0.25f, 64);
    host.processReplacing(64);
    EXPECT_EQ(host.output(0)[0], 0.0f); // this synthesizer writes silence while suspended
    host.resume();
    EXPECT_EQ(host.calls(audioMasterWantMidi), 2);
    host.processReplacing(64);
    EXPECT_EQ(firstSoundingSample(host.output(0), 64), -1);
}

} // namespace
