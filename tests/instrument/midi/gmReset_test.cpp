// The General MIDI resets (GM System On, GS reset, the vendor commands) leave exactly the state
// recorded in gmResetFixture.h, from a table of starting states, and many resets in one block cost
// no more engine work than one.
//
// Each case starts a fresh instance on the default sound set, leaves it in a starting state, runs
// the resets and digests what a reset sets: the whole program record (the 28,641 values, names,
// patch records, tempo, page, selections, tuning), the MIDI controller state of every channel, and
// the live engine state that the values were applied to (every parameter field in the form the
// engine uses, the insert slots with their effects' state, the voices and held keys). The table was
// recorded from the reset that applied the program value by value; ONDRIX_WRITE_RESET_FIXTURE=<path>
// writes it again (then clang-format it).
#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "instrument/engineState.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "platform/vst24/VstEventList.h"
#include "tests/instrument/midi/gmResetFixture.h"
#include "tests/support/engineFixture.h"
#include "tools/soundset/soundSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// sysex() passes sizeof of this array as the event's length, so the array must hold the whole
// message.
constexpr uint8_t gmSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
constexpr uint8_t gsReset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

// FNV-1a over the values appended, each by its bytes.
class tDigest {
public:
    // Only arithmetic values pass the static_assert, so records are hashed field by field by the
    // helpers below. Floats go in by their bytes, which means 0.0f and -0.0f give different
    // digests.
    template <class T> void add(const T& value) {
        static_assert(std::is_arithmetic_v<T>);
        bytes(&value, sizeof value);
    }
    // Each byte is folded in with xor, then multiply. The result depends on the order of the
    // bytes, so any change to the order in which a helper adds fields changes every digest and the
    // fixture must be written again.
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= p[i];
            hash *= 0x100000001B3ull;
        }
    }
    uint64_t value() const { return hash; }

private:
    // The 64-bit FNV offset basis; a digest that is given no bytes returns it unchanged.
    uint64_t hash = 0xCBF29CE484222325ull;
};

// Hashes the current program record as raw bytes rather than field by field, so a change to any
// byte of the record moves this digest.
uint64_t programDigest(Ondrix& e) {
    tDigest d;
    d.bytes(e.getCurProgram(), sizeof(Ondrix::tProgram));
    return d.value();
}

// Walks every channel in chanMIDI order; for the two-element volume, pan and expression arrays,
// the element index is the outer loop, so the values go in interleaved by index.
uint64_t midiDigest(Ondrix& e) {
    tDigest d;
    for (const tChanMIDI& m : e.chanMIDI) {
        d.add(m.rhythmPart);
        for (int32_t v : {m.bankMSB, m.bankLSB, m.pitchBend, m.modulation, m.sostenuto, m.sustain, m.nrpn,
                          m.rpn, m.dataEntry})
            d.add(v);
        for (int k = 0; k < 2; ++k) {
            d.add(m.midiVolume[k]);
            d.add(m.midiPan[k]);
            d.add(m.midiExpression[k]);
        }
        d.add(m.polyMode);
    }
    return d.value();
}

// An insert slot counts its stored parameters, then whether it has an effect object, and only then
// that object's own state. Both the current and the target value of each of CIFX::numParams
// parameters go in, so a value still moving toward its target digests differently from one that
// has arrived.
void addInsert(tDigest& d, const tIFX& slot) {
    d.add(slot.on);
    d.add(slot.type);
    for (float p : slot.param)
        d.add(p);
    d.add(slot.effect != nullptr);
    if (!slot.effect) return;
    d.add(slot.effect->isClean());
    for (int k = 0; k < CIFX::numParams; ++k) {
        d.add(slot.effect->currentValue(k));
        d.add(slot.effect->targetValue(k));
    }
}

void addWave(tDigest& d, const tWavetableID& wave) {
    d.add(wave.category);
    d.add(wave.wavetable);
}

// Adds the four stages in the order attack, decay, sustain, release.
void addEnvelope(tDigest& d, const tEnvADSR& env) {
    for (float v : {env.attack, env.decay, env.sustain, env.release})
        d.add(v);
}

// Adds the integer fields, then the float fields, then the flags, each group in a fixed order.
// arpActive and arpLatch go in through sharedFlag like the plain flags. Both oscillators, both
// envelopes and arpBuilt follow.
void addMelody(tDigest& d, const tMelodyChan& m) {
    for (int32_t v : {m.keyLow, m.keyHigh, m.velLow, m.velHigh, m.bendRange, m.lfoWave, m.filterSlope,
                      m.arpRate, m.arpPatternIndex, m.arpOctave})
        d.add(v);
    for (float v :
         {m.glideTime, m.lfoRate, m.lfoLevel, m.lfoDelayTime, m.lfoAttackTime, m.oscMix, m.oscLFOAmount,
          m.filterCutoff, m.filterResonance, m.filterMix, m.filterEnvVelAmount, m.filterEnvAmount,
          m.filterLFOAmount, m.filterKbdTracking, m.ampEnvVelAmount, m.arpGateTime})
        d.add(v);
    for (bool v : {m.glideAuto, m.lfoBPMSync, m.lfoKeySync, sharedFlag(m.arpActive), m.arpKeySync,
                   sharedFlag(m.arpLatch)})
        d.add(v);
    for (const tMelodyChan::tOsc& osc : m.osc) {
        addWave(d, osc.wave);
        d.add(osc.semitone);
        d.add(osc.finetone);
    }
    addEnvelope(d, m.filterEnv);
    addEnvelope(d, m.ampEnv);
    d.add(m.arpBuilt);
}

// Adds the key range and midiSelect, then each slot's wave, integer fields, float fields, reverse
// and hold.
void addDrum(tDigest& d, const tDrumChan& k) {
    d.add(k.keyLow);
    d.add(k.keyHigh);
    d.add(sharedFlag(k.midiSelect));
    for (const tDrumSlot& s : k.slot) {
        addWave(d, s.wave);
        for (int32_t v : {s.semitone, s.muteGroup, s.toIFX})
            d.add(v);
        for (float v : {s.finetone, s.cutoff, s.resonance, s.filterVelAmount, s.volume, s.pan, s.attack,
                        s.release, s.ampVelAmount, s.sendChorus, s.sendReverb})
            d.add(v);
        d.add(s.reverse);
        d.add(s.hold);
    }
}

// Unlike an insert slot, a send effect counts only its on flag, its parameters and whether an
// object exists, not the object's state. Each channel adds its integer, float and flag fields, its
// insert slots, the section for its mode and its sequencer lanes.
uint64_t liveDigest(Ondrix& e) {
    const tEngineState& s = e.stateLive;
    tDigest d;
    d.add(s.masterVolume);
    d.add(s.masterTune);
    d.add(s.masterTranspose);
    d.add(s.masterVoiceLimit);
    d.add(s.masterIFXOn);
    d.add(s.priorityMode);
    d.add(s.editorPage);
    for (const tSFX& sfx : s.sfx) {
        d.add(sfx.on);
        for (float p : sfx.param)
            d.add(p);
        d.add(sfx.effect != nullptr);
    }
    for (const tChanState& c : s.chan) {
        for (int32_t v :
             {c.mode, c.voiceLimit, c.transpose, c.outputBus, c.seqNoteOrder, c.seqRate, c.seqLength,
              c.seqPart, c.seqSync, c.seqRootPitch, c.voiceCount, c.heldKeyCount, c.seqKeyCount})
            d.add(v);
        for (float v : {c.volume, c.pan, c.sendChorus, c.sendReverb, c.seqSwing, c.seqVelAmount})
            d.add(v);
        for (bool v : {c.on, c.link, c.seqOn, c.seqTriplet, c.seqLatch})
            d.add(v);
        for (const tIFX& slot : c.ifx)
            addInsert(d, slot);
        // Only the section that matches the channel's mode is added, so data left in the other
        // mode's section does not move the digest.
        if (c.mode == chanModeMelody) addMelody(d, c.melody);
        if (c.mode == chanModeDrum) addDrum(d, c.drum);
        for (const tSeqLane& lane : c.lane) {
            d.add(lane.on);
            d.add(lane.base);
            for (const tSeqStep& step : lane.step) {
                d.add(step.code);
                d.add(step.volume);
            }
        }
    }
    return d.value();
}

class GeneralMIDIReset : public EngineTest {
protected:
    void SetUp() override {
        // The base class's instance is dropped before the sound set is written. With no instance
        // alive, the one that fresh() builds is the first in the process and loads the data just
        // written.
        EngineTest::SetUp();
        instance.reset();
        ASSERT_EQ(writeSoundSet(temp.file("app/Kestrova/Ondrix")), 0);
        fresh();
    }
    void TearDown() override {
        // The controller tables are the process's: the next test finds the factory set.
        if (instance) engine().resetMIDIassign(true, false);
        EngineTest::TearDown();
    }
    // The old instance is destroyed before the new one is made, so every case runs against a
    // single live instance.
    void fresh() {
        instance.reset();
        instance = makeInstance();
        ASSERT_TRUE(instance->built());
        instance->host.start(48000.0f, 512);
    }

    // The events given since the last block, in one list, then a block of `frames`.
    void midi(int32_t offset, int status, int data1, int data2 = 0) {
        const uint8_t bytes[3] = {uint8_t(status), uint8_t(data1), uint8_t(data2)};
        // A status in the 0xC0 group (program change) takes two bytes, every other message three;
        // events only collect here until block().
        events.addMidi(offset, bytes, (status & 0xF0) == 0xC0 ? 2 : 3);
    }
    // `gm` picks the GM System On message, otherwise the GS reset.
    void sysex(int32_t offset, bool gm) {
        if (gm)
            events.addSysex(offset, gmSystemOn, sizeof gmSystemOn);
        else
            events.addSysex(offset, gsReset, sizeof gsReset);
    }
    void block(int32_t frames = 64) {
        // Every event collected since the last block goes to the host in one effProcessEvents call
        // before the frames are processed. The list is then cleared, so the next block starts
        // empty; offsets must stay below `frames`.
        instance->host.dispatch(effProcessEvents, 0, 0, events.list());
        instance->host.processReplacing(frames);
        events.clear();
    }
    void programChange(int32_t offset, int ch, int category, int patch) {
        // Bank select MSB 127 and LSB `category`, then program `patch`. All three share one
        // offset, so they reach the engine in this order within the block.
        midi(offset, 0xB0 | ch, 0, 127);
        midi(offset, 0xB0 | ch, 32, category);
        midi(offset, 0xC0 | ch, patch);
    }
    void set(int ch, int local, float value) {
        // A negative channel means `local` is already a global index, as in set(-1,
        // prm::masterVolume, 0.4f); otherwise prm::chanIndex turns it into that channel's index.
        engine().setParam(ch < 0 ? local : prm::chanIndex(ch, local), value);
    }

    // The starting states.
    void leaveTheStart(const std::string& start) {
        Ondrix& e = engine();
        // The "start" state is the fresh instance as built.
        if (start == "start") return;
        if (start == "bend drives the master volume") {
            // The reset centres the bend through the interpreter, which dispatches the assignment.
            e.setParam(prm::masterVolume, 0.3f);
            e.regMIDIassignGL(130, prm::masterVolume, 0.2f, 0.9f, false);
            // A bend on channel 0 with the assignment in place; the block applies it before any
            // reset runs.
            midi(0, 0xE0, 0, 100);
            block();
            return;
        }
        // "song": other patches, a kit on a melody channel and a melody patch on the rhythm part,
        // odd values everywhere, the sequencer, a layer, inserts, notes held by the pedal.
        programChange(0, 0, 0, 1);
        programChange(0, 2, 1, 0);
        programChange(0, 9, 0, 1);
        programChange(0, 5, 0, 1);
        // Volume, pan, expression and the pedal; RPN 0 with data entry 12; a bend; poly mode.
        const int messages[][3] = {{0xB0, 7, 70},   {0xB1, 10, 20}, {0xB0, 11, 90},
                                   {0xB0, 64, 127}, {0xB5, 101, 0}, {0xB5, 100, 0},
                                   {0xB5, 6, 12},   {0xE3, 0, 90},  {0xB4, 127, 0}};
        for (const auto& m : messages)
            midi(0, m[0], m[1], m[2]);
        // The controllers take effect in their own block, before the parameter values below are
        // set.
        block();
        for (int ch = 0; ch < 6; ++ch)
            set(ch, prm::chanOn, 1.0f);
        // Channel -1: the globals.
        const struct {
            int ch, local;
            float value;
        } values[] = {{-1, prm::masterVolume, 0.4f},
                      {-1, prm::masterTune, 0.6f},
                      {-1, prm::masterTranspose, 0.625f},
                      {-1, prm::masterVoiceLimit, 0.3f},
                      {-1, prm::masterIFXOn, 0.0f},
                      {-1, prm::editorPage, 0.5f},
                      {-1, prm::sfxParam + 2, 0.2f},
                      {-1, prm::sfxOn + 1, 0.0f},
                      {1, prm::chanVolume, 0.2f},
                      {1, prm::chanPan, 0.9f},
                      {1, prm::chanTranspose, 0.75f},
                      {1, prm::chanSendChorus, 0.6f},
                      {3, prm::ifxType, 5.0f / 33.0f},
                      {3, prm::ifxOn, 1.0f},
                      {3, prm::ifxType + 1, 20.0f / 33.0f},
                      {4, prm::chanLink, 1.0f},
                      {5, prm::seqOn, 1.0f},
                      {5, prm::seqFirst + 20, 0.3f},
                      {0, prm::bendRange, 1.0f},
                      {0, prm::filterCutoff, 0.3f},
                      {0, prm::lfoWave, 0.5f},
                      {2, prm::modeFirst + 17 * 4 + 2, 0.9f}};
        for (const auto& v : values)
            set(v.ch, v.local, v.value);
        e.prmSetBPMSync(false);
        e.prmSetBPM(97.0f);
        e.prmSetCurChan(4);
        e.prmSetCurDrumSlot(2, 7);
        e.setTuningScale(3);
        // Notes on channels 0, 2 and 1; channel 0's note is also held by the sustain pedal sent
        // above.
        midi(0, 0x90, 60, 100);
        midi(0, 0x92, 38, 100);
        midi(0, 0x91, 64, 90);
        block();
    }

    // The resets.
    void reset(const std::string& how) {
        Ondrix& e = engine();
        // The two SysEx resets go through the host's event path in a block; the vendor resets call
        // the engine directly and need no block.
        if (how == "GM System On") {
            sysex(0, true);
            block();
        } else if (how == "GS reset") {
            // Offset 16 puts the GS reset partway into the 64-frame block.
            sysex(16, false);
            block();
        } else if (how == "vendor GM reset") {
            e.GMReset();
        } else if (how == "vendor GS reset") {
            e.GSReset();
        } else if (how == "both, then a program change and a note") {
            // What comes after the resets in the same block finds their state.
            sysex(0, true);
            sysex(0, false);
            programChange(0, 1, 0, 1);
            midi(0, 0x91, 64, 90);
            midi(0, 0xB1, 7, 30);
            block();
        } else if (how == "20 resets at once") {
            for (int k = 0; k < 20; ++k)
                sysex(0, k % 2 == 0);
            block();
        } else if (how == "resets around a note") {
            // The fixture rows show this case ends in the same state as a single reset, from every
            // start.
            sysex(0, true);
            midi(0, 0x90, 60, 100);
            sysex(0, false);
            sysex(32, true);
            block();
        } else {
            // An unknown label fails the case rather than passing with no reset done.
            FAIL() << how;
        }
    }

    // Filled by midi() and sysex(), sent and emptied by block().
    VstEventList events;
};

struct tDigests {
    uint64_t program, midi, live;
};

tDigests digestsOf(Ondrix& e) {
    return {programDigest(e), midiDigest(e), liveDigest(e)};
}

TEST_F(GeneralMIDIReset, LeavesTheRecordedStateFromEveryStart) {
    const char* starts[] = {"start", "song", "bend drives the master volume"};
    const char* resets[] = {"GM System On",
                            "GS reset",
                            "vendor GM reset",
                            "vendor GS reset",
                            "both, then a program change and a note",
                            "20 resets at once",
                            "resets around a note"};
    const char* writeTo = std::getenv("ONDRIX_WRITE_RESET_FIXTURE");
    // Writing is on only when the variable names a non-empty path. Each case then formats a row
    // instead of being checked.
    const bool writing = writeTo != nullptr && *writeTo != 0;
    std::string written;
    std::size_t at = 0;
    // Starts in the outer loop and resets in the inner loop: the same order as the fixture rows.
    for (const char* start : starts)
        for (const char* how : resets) {
            SCOPED_TRACE(std::string(start) + " / " + how);
            fresh();
            leaveTheStart(start);
            reset(how);
            const tDigests d = digestsOf(engine());
            if (writing) {
                char line[200];
                std::snprintf(
                    line, sizeof line, "    {\"%s\", \"%s\", 0x%016llXull, 0x%016llXull, 0x%016llXull},\n",
                    start, how, static_cast<unsigned long long>(d.program),
                    static_cast<unsigned long long>(d.midi), static_cast<unsigned long long>(d.live));
                written += line;
                continue;
            }
            // Checked before indexing, so a table shorter than the lists fails instead of being
            // read past its end.
            ASSERT_LT(at, std::size(kResetFixture));
            const tResetFixture& want = kResetFixture[at++];
            // Labels are compared joined together, so a table out of step with the lists fails
            // here before any digest is compared.
            ASSERT_EQ(std::string(want.start) + want.reset, std::string(start) + how);
            EXPECT_EQ(d.program, want.program) << "the program record";
            EXPECT_EQ(d.midi, want.midi) << "the MIDI controller state";
            EXPECT_EQ(d.live, want.live) << "the live engine state";
        }
    if (writing) {
        const std::string path = writeTo;
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr) << path;
        // The text written matches the fixture header's own layout, with the collected rows as the
        // array's contents.
        std::fprintf(file,
                     "#pragma once\n\n"
                     "// Digests of the state after the General MIDI resets, per starting state and way of\n"
                     "// resetting, as gmReset_test.cpp takes them. Written by that test with\n"
                     "// ONDRIX_WRITE_RESET_FIXTURE (and clang-formatted); never edited by hand.\n\n"
                     "#include <cstdint>\n\n"
                     "struct tResetFixture {\n"
                     "    const char* start;\n"
                     "    const char* reset;\n"
                     "    uint64_t program, midi, live;\n"
                     "};\n\n"
                     "inline constexpr tResetFixture kResetFixture[] = {\n%s};\n",
                     written.c_str());
        std::fclose(file);
        // A writing run is reported as skipped, not passed, since nothing was compared.
        GTEST_SKIP() << "written " << path;
    }
    // Every row must have been used, so a table longer than the lists fails too.
    EXPECT_EQ(at, std::size(kResetFixture));
}

// The values a block's resets applied, as the changes they sent toward the editor show: every value
// applied is reported once.
std::size_t appliedValues(const std::vector<tEditorNote>& notes) {
    // Counts only notes whose index lies in 0..prm::lastParam. For notes with indexes -1, 5 and
    // prm::lastParam + 1, the count is 1.
    std::size_t count = 0;
    for (const tEditorNote& n : notes)
        count += n.index >= 0 && n.index <= prm::lastParam;
    return count;
}

TEST_F(GeneralMIDIReset, ManyResetsInOneBlockDoTheWorkOfOne) {
    std::size_t applied[2] = {};
    tDigests after[2] = {};
    for (const int resets : {1, 50}) {
        // Slot 0 holds the single reset, slot 1 the 50 resets.
        const int k = resets == 1 ? 0 : 1;
        fresh();
        leaveTheStart("song");
        // Notes from setting up the song are dropped, so only the reset block's notes are counted.
        instance->clearNotifications();
        for (int r = 0; r < resets; ++r)
            sysex(0, r % 2 == 0);
        block();
        applied[k] = appliedValues(instance->notifications());
        after[k] = digestsOf(engine());
    }
    EXPECT_EQ(after[1].program, after[0].program);
    EXPECT_EQ(after[1].midi, after[0].midi);
    EXPECT_EQ(after[1].live, after[0].live);
    EXPECT_EQ(applied[1], applied[0]);
    // A reset applies what it changes, not the whole program and every channel's patch again: from
    // the start program little moves.
    fresh();
    instance->clearNotifications();
    sysex(0, true);
    block();
    // From the fresh start program, one reset applies fewer values than a single channel's block
    // of parameters.
    EXPECT_LT(appliedValues(instance->notifications()), std::size_t{prm::chanBlockSize});
}

// What a reset sets, readable: the spot checks behind the digests.
TEST_F(GeneralMIDIReset, SetsThePatchesNamesAndControllersAndKeepsTheGlobals) {
    Ondrix& e = engine();
    leaveTheStart("song");
    // Read before the reset: the reset must keep the master volume that the song start set.
    const float volume = e.getParam(prm::masterVolume);
    reset("GM System On");
    EXPECT_EQ(instance->host.programName(), "GM Default");
    EXPECT_EQ(e.getParam(prm::masterVolume), volume);
    const Ondrix::tProgram& p = *e.getCurProgram();
    for (int ch = 0; ch < numChannels; ++ch) {
        SCOPED_TRACE(ch);
        // Every channel comes back with channel 10 (index 9) as the only rhythm part, with its
        // bend centred, its volume at 100 and its category, patch and mode matching. No voice is
        // left sounding and no channel stays linked, although the song start linked channel 4.
        EXPECT_EQ(e.chanMIDI[ch].rhythmPart, ch == 9);
        EXPECT_EQ(e.chanMIDI[ch].pitchBend, 8192);
        EXPECT_EQ(e.chanMIDI[ch].midiVolume[1], 100.0f);
        EXPECT_EQ(p.chan[ch].category, ch == 9 ? 1 : 0);
        EXPECT_EQ(p.chan[ch].patch, 0);
        EXPECT_STRNE(p.chan[ch].name, "");
        EXPECT_EQ(e.stateLive.chan[ch].mode, ch == 9 ? chanModeDrum : chanModeMelody);
        EXPECT_EQ(e.stateLive.chan[ch].voiceCount, 0);
        EXPECT_FALSE(e.stateLive.chan[ch].link);
    }
    // The song start chose channel 4 as current; the reset brings it back to 0.
    EXPECT_EQ(p.curChan, 0u);
    EXPECT_EQ(p.tuningIndex, 0u);
}

} // namespace
