// The audio thread allocates nothing: every heap allocation of the process goes through the
// counting allocation functions, which count those made while a block or a note storm runs.
#include "framework/shell/kavoVSTParamQueue.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "platform/vst24/AEffEditor.h"
#include "platform/vst24/VstEventList.h"
#include "tests/support/allocationCounter.h"
#include "tests/support/audioProbe.h"
#include "tests/support/engineFixture.h"
#include "tools/soundset/soundSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An editor whose queue only counts: the block's notifications still go out, without the
// recorder's own allocations.
class tCountingEditor final : public AEffEditor, public kavoVSTParamQueue {
public:
    void addParamChange(int, void*) override { ++changes; }
    long changes = 0;
};

class BlockAllocation : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The counter must see the allocations it is meant to catch.
        countAllocations = true;
        delete new std::vector<int>(4);
        countAllocations = false;
        ASSERT_GE(allocationCount.exchange(0), 1);
        countChanges();
    }
    void countChanges() {
        AEffEditor* recorder = engine().getEditor();
        editor = new tCountingEditor;
        engine().setEditor(editor);
        delete recorder;
    }
    // A new instance in place of the fixture's, with the default sound set to play.
    void useSoundSet() {
        instance.reset();
        ASSERT_EQ(writeSoundSet(temp.file("app/Kestrova/Ondrix")), 0);
        instance = makeInstance();
        ASSERT_TRUE(instance->built());
        countChanges();
    }
    // One block of 512 samples, replacing, as the host asks for it.
    void processBlock() {
        AEffect* plugin = instance->host.effect();
        float* outputs[4] = {blockBuffers[0].data(), blockBuffers[1].data(), blockBuffers[2].data(),
                             blockBuffers[3].data()};
        plugin->processReplacing(plugin, nullptr, outputs, 512);
    }
    // A warm-up block, then the allocations of `blocks` blocks of 512 samples.
    long allocationsOfBlocks(int blocks) {
        processBlock();
        allocationCount = 0;
        countAllocations = true;
        for (int block = 0; block < blocks; ++block)
            processBlock();
        countAllocations = false;
        return allocationCount.load();
    }
    tCountingEditor* editor = nullptr;
    std::vector<std::vector<float>> blockBuffers =
        std::vector<std::vector<float>>(4, std::vector<float>(512));
};

TEST_F(BlockAllocation, ABlockWithoutEventsAllocatesNothing) {
    Ondrix& e = engine();

    instance->host.start(48000.0f, 512);
    // Everything on: all channels, both sends with their effects, detection passes.
    for (tChanState& chan : e.stateLive.chan)
        chan.on = true;
    e.stateLive.chan[9].mode = 1;
    e.stateLive.chan[3].outputBus = 1;
    for (int k = 0; k < 2; ++k) {
        tSFX& slot = e.stateLive.sfx[k];
        slot.on = true;
        ASSERT_NE(slot.effect, nullptr);
    }
    e.stateLive.masterVolume = 1.0f;
    e.detectMode = true;

    AEffect* plugin = instance->host.effect();
    std::vector<std::vector<float>> buffers(4, std::vector<float>(512));
    float* outputs[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
    plugin->processReplacing(plugin, nullptr, outputs, 512); // warm-up

    for (const int32_t frames : {1, 16, 17, 512}) {
        SCOPED_TRACE(frames);
        const long changesBefore = editor->changes;
        allocationCount = 0;
        countAllocations = true;
        plugin->processReplacing(plugin, nullptr, outputs, frames);
        plugin->process(plugin, nullptr, outputs, frames);
        countAllocations = false;
        EXPECT_EQ(allocationCount.load(), 0);
        EXPECT_GT(editor->changes, changesBefore);
    }
}

// Sounding melody voices on both filter slopes, with many oscillator steps per sample and an insert
// on each channel: the renderer works on the stack.
TEST_F(BlockAllocation, SoundingMelodyVoicesAllocateNothing) {
    ASSERT_NO_FATAL_FAILURE(useSoundSet());
    Ondrix& e = engine();
    instance->host.start(44100.0f, 512);
    for (int ch = 0; ch < 2; ++ch) {
        e.setParam(prm::chanIndex(ch, prm::chanOn), 1.0f);             // "Chan.On/off"
        e.setParam(prm::chanIndex(ch, prm::ifxOn), 1.0f);              // "IFX.1.On/off"
        e.setParam(prm::chanIndex(ch, prm::ifxType), 19.0f / 33.0f);   // "IFX.1.Type": an effect with lines
        e.setParam(prm::chanIndex(ch, prm::oscWave), 2.0f / 16384.0f); // "Osc.1.Wave": the saw
        e.setParam(prm::chanIndex(ch, prm::oscWave + 1), 5.0f / 16384.0f);        // "Osc.2.Wave": the noise
        e.setParam(prm::chanIndex(ch, prm::filterSlope), static_cast<float>(ch)); // "Filter.Slope"
        for (int key = 40; key < 104; key += 4)
            e.noteOn(ch, ch, key, 100, false, false, 0, -1);
    }
    ASSERT_EQ(e.stateLive.chan[0].voiceCount + e.stateLive.chan[1].voiceCount, 32);
    ASSERT_GT(e.stateLive.chan[0].subVoiceTotal, 0);

    EXPECT_EQ(allocationsOfBlocks(8), 0);
    EXPECT_GT(std::fabs(blockBuffers[0][511]), 1e-6f);
}

// Sounding drum voices over the three pairs, read forward and backward, through both inserts and
// into both sends: the renderer works on the stack.
TEST_F(BlockAllocation, SoundingDrumVoicesAllocateNothing) {
    ASSERT_NO_FATAL_FAILURE(useSoundSet());
    Ondrix& e = engine();
    instance->host.start(44100.0f, 512);
    constexpr int ch = 9; // a drum channel
    ASSERT_EQ(e.stateLive.chan[ch].mode, 1);
    e.setParam(prm::chanIndex(ch, prm::chanOn), 1.0f); // "Chan.On/off"
    for (int k = 0; k < 2; ++k) {
        e.setParam(prm::chanIndex(ch, prm::ifxOn + k), 1.0f);            // "IFX.k.On/off"
        e.setParam(prm::chanIndex(ch, prm::ifxType + k), 19.0f / 33.0f); // "IFX.k.Type": an effect with lines
    }
    for (int s = 0; s < 16; ++s) {
        const int slot = prm::modeFirst + s * prm::drumSlotSize;
        e.setParam(prm::chanIndex(ch, slot), static_cast<float>(128 + 1 + s % 5) / 16384.0f); // the kit
        e.setParam(prm::chanIndex(ch, slot + 1), static_cast<float>(s % 2));                  // "Osc.Reverse"
        e.setParam(prm::chanIndex(ch, slot + 11), 1.0f);                             // "Amp.Env.Hold"
        e.setParam(prm::chanIndex(ch, slot + 14), static_cast<float>(s % 3) / 2.0f); // "To IFX"
    }
    // A slot's new wave silences the channel: the hits come after the waves.
    for (int s = 0; s < 16; ++s)
        e.noteOn(ch, ch, firstDrumNote + s, 100, false, false, 0, -1);
    ASSERT_EQ(e.stateLive.chan[ch].voiceCount, 16);

    EXPECT_EQ(allocationsOfBlocks(8), 0);
    EXPECT_GT(peakOf(blockBuffers[0], 0, 512), 1e-6f);
}

// Notes arrive on the audio thread: starting, stealing, fading and deleting voices allocates nothing.
TEST_F(BlockAllocation, ANoteStormAllocatesNothing) {
    Ondrix& e = engine();
    e.stateLive.masterVoiceLimit = 48;
    for (int ch = 0; ch < 16; ++ch) {
        tChanState& c = e.stateLive.chan[ch];
        c.on = true;
        c.mode = ch % 4 == 3 ? 1 : 0;
        c.voiceLimit = ch % 4 == 0 ? ch / 4 % 2 : 4 + ch;
        if (c.mode == 1) {
            c.drum.keyLow = 0;
            c.drum.keyHigh = 127;
        } else {
            c.melody.keyLow = c.melody.velLow = 0;
            c.melody.keyHigh = c.melody.velHigh = 127;
        }
    }
    e.allSoundOff(-1, true);
    e.noteOn(0, 0, 60, 100, false, false, 0, -1); // warm-up

    const long changesBefore = editor->changes;
    uint32_t random = 1;
    const auto pick = [&random](uint32_t n) {
        random = random * 1664525u + 1013904223u;
        return static_cast<int>((random >> 8) % n);
    };
    allocationCount = 0;
    countAllocations = true;
    for (int step = 0; step < 4000; ++step) {
        const int ch = pick(16);
        const int op = pick(100);
        if (op < 40)
            e.noteOn(ch, std::min(ch + pick(3), 15), 24 + pick(80), pick(128), false, pick(8) == 0, 0, -1);
        else if (op < 65)
            e.noteOff(ch, ch, 24 + pick(80), false);
        else if (op < 98) {
            if (e.stateLive.chan[ch].voiceCount > 0) e.polyDelete(ch, pick(e.stateLive.chan[ch].voiceCount));
        } else
            e.allNotesOff(ch, 0.0f);
    }
    countAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);
    EXPECT_GT(editor->changes, changesBefore);
    EXPECT_GT(e.voiceOrderCount, 0);
}

// The players run in the block: their steps, and a pattern built from 128 keys over six octaves,
// allocate nothing.
TEST_F(BlockAllocation, RunningSequencersAndArpeggiatorsAllocateNothing) {
    Ondrix& e = engine();
    instance->host.start(48000.0f, 512);
    for (int ch = 0; ch < 16; ++ch) {
        tChanState& c = e.stateLive.chan[ch];
        c.on = true;
        c.mode = 0; // channel 10 too: the arpeggiators play melody channels
        c.voiceLimit = ch % 3;
        c.melody.keyLow = c.melody.velLow = 0;
        c.melody.keyHigh = c.melody.velHigh = 127;
        if (ch < 8) {
            c.seqOn = c.seqLatch = true;
            c.seqRate = 6; // "1/64"
            c.seqLength = 64;
            c.seqSync = ch % 3;
            c.seqNoteOrder = ch % 3;
            c.seqVelAmount = 1.0f;
            for (int l = 0; l < numSeqLanes; ++l) {
                c.lane[l] = {true, l < 2 ? 60 : 128 + l, {}, 0, -1, 0.0f, -1};
                for (int s = 0; s < numSeqSteps; ++s)
                    c.lane[l].step[s] = {s % 4 == 3 ? 49 + s % 3 : s % 24 - 12, 1.0f};
            }
        } else {
            c.melody.arpActive = c.melody.arpLatch = true;
            c.melody.arpPatternIndex = ch % 8;
            c.melody.arpOctave = 6;
            c.melody.arpRate = 17; // "1/32T"
            c.melody.arpGateTime = 0.5f;
        }
    }
    e.allSoundOff(-1, true);
    for (int ch = 0; ch < 16; ++ch)
        for (int key = 0; key < 128; ++key)
            e.noteOn(ch, ch, key, 100, false, false, 0, -1);

    processBlock(); // warm-up

    const int32_t serial = e.voiceSerial;
    allocationCount = 0;
    countAllocations = true;
    for (int block = 0; block < 20; ++block) {
        processBlock();
        for (int ch = 8; ch < 16; ++ch) {
            e.stateLive.chan[ch].melody.arpBuilt = 0;
            for (int k = 0; k < 32; ++k)
                e.doArp(ch, 16);
        }
    }
    countAllocations = false;
    EXPECT_EQ(allocationCount.load(), 0);
    EXPECT_TRUE(e.timeProgressing);
    // They started notes meanwhile. The channels have no waves, so each voice is gone again after
    // its first sub-block.
    EXPECT_GT(e.voiceSerial, serial);
}

} // namespace

// A host's busy block: 64 events of notes, controllers and a bank select, on the start patch's saw
// and kit and on a second channel. The notes, the controllers and the voices they start allocate
// nothing; a program change among them loads a patch, whose channel gets its two insert slots
// anew: plain ones, as "Saw" has, are made in the place of the old ones, so nothing is allocated.
TEST_F(BlockAllocation, ABlockOfSixtyFourEventsAllocatesNothing) {
    ASSERT_NO_FATAL_FAILURE(useSoundSet());
    instance->host.start(44100.0f, 512);

    const auto busyBlock = [](bool programChange) {
        std::vector<InProcessHost::MidiMessage> events;
        // Bank select MSB 127 names the category by the LSB: "000 Melody", whose patch 1 is "Saw".
        events.push_back({0, 0xB1, 0, 127});
        events.push_back({0, 0xB1, 32, 0});
        events.push_back(programChange ? InProcessHost::MidiMessage{0, 0xC1, 1, 0}
                                       : InProcessHost::MidiMessage{0, 0xB1, 7, 100});
        constexpr int kit[] = {36, 38, 39, 42, 46};
        for (int i = 0; i < 40; ++i) {
            const int ch = i % 3 == 2 ? 9 : i % 3;
            const auto key = static_cast<uint8_t>(ch == 9 ? kit[i % 5] : 48 + i);
            events.push_back({i * 12, static_cast<uint8_t>(0x90 | ch), key, static_cast<uint8_t>(64 + i)});
        }
        constexpr uint8_t controllers[] = {7, 10, 11, 74, 1, 71, 91};
        for (int i = 0; i < 21; ++i)
            events.push_back({6 + i * 24, static_cast<uint8_t>(0xB0 | (i % 2)), controllers[i % 7],
                              static_cast<uint8_t>(40 + i * 3)});
        return events;
    };
    const auto allSoundOff = [&] {
        instance->host.sendMidi({{0, 0xB0, 120, 0}, {0, 0xB1, 120, 0}, {0, 0xB9, 120, 0}});
        processBlock();
    };
    // Warm-up: the patch is loaded once and every path has run.
    instance->host.sendMidi(busyBlock(true));
    processBlock();
    allSoundOff();
    ASSERT_TRUE(engine().stateLive.chan[1].on);

    for (const bool programChange : {false, true}) {
        SCOPED_TRACE(programChange ? "with a program change" : "without a program change");
        const std::vector<InProcessHost::MidiMessage> events = busyBlock(programChange);
        ASSERT_EQ(events.size(), 64u);
        instance->host.sendMidi(events);
        allocationCount = 0;
        countAllocations = true;
        processBlock();
        countAllocations = false;
        EXPECT_EQ(allocationCount.load(), 0);
        EXPECT_GT(engine().stateLive.chan[0].voiceCount, 0);
        allSoundOff();
    }
}

// A GM System On and a GS reset in one block set every channel's program, patch and inserts anew;
// an insert that stays plain is made again in the place of the old one, so the block allocates
// nothing. Only an insert whose kind the reset changes gets a new object, as any change of kind.
TEST_F(BlockAllocation, GeneralMIDIResetsAllocateOnlyTheInsertsTheyChange) {
    ASSERT_NO_FATAL_FAILURE(useSoundSet());
    instance->host.start(44100.0f, 512);
    static constexpr uint8_t gmSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    static constexpr uint8_t gsReset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    for (const bool insertInUse : {false, true}) {
        SCOPED_TRACE(insertInUse ? "an insert in use" : "plain inserts");
        // "Saw" on channel 2 and the kit on channel 3, notes held on both.
        instance->host.sendMidi({{0, 0xB1, 0, 127},
                                 {0, 0xB1, 32, 0},
                                 {0, 0xC1, 1, 0},
                                 {0, 0xB2, 0, 127},
                                 {0, 0xB2, 32, 1},
                                 {0, 0xC2, 0, 0},
                                 {0, 0x91, 60, 100},
                                 {0, 0x92, 38, 100}});
        processBlock();
        if (insertInUse) engine().setParam(prm::chanIndex(2, prm::ifxType), 5.0f / 33.0f);
        ASSERT_EQ(engine().stateLive.chan[2].mode, chanModeDrum);

        VstEventList events;
        events.addSysex(0, gmSystemOn, sizeof gmSystemOn);
        events.addSysex(256, gsReset, sizeof gsReset);
        instance->host.dispatch(effProcessEvents, 0, 0, events.list());
        allocationCount = 0;
        countAllocations = true;
        processBlock();
        countAllocations = false;
        EXPECT_EQ(allocationCount.load(), insertInUse ? 1 : 0);
        EXPECT_EQ(instance->host.programName(), "GM Default");
        EXPECT_EQ(engine().stateLive.chan[2].mode, chanModeMelody);
        EXPECT_EQ(engine().stateLive.chan[2].ifx[0].type, 0);
    }
}
