// Parameter application through a whole instance: setParam with its value gate and report, the
// routes from the host and the editor, and the bulk re-sending of stored values.
#include "effects/ifxType.h"
#include "instrument/files/automationMap.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "tests/support/engineFixture.h"
#include "tests/support/renderHarness.h"
#include "tools/soundset/soundSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr int drumChan = 9; // a drum channel in the default program

int chanIdx(int ch, int local) {
    return prm::chanIndex(ch, local);
}

std::vector<tEditorNote> notesOf(const std::vector<tEditorNote>& notes, int index) {
    std::vector<tEditorNote> found;
    for (const tEditorNote& n : notes)
        if (n.index == index) found.push_back(n);
    return found;
}

// Entries that carry stored parameter values.
int valueCount(const std::vector<tEditorNote>& notes) {
    return static_cast<int>(std::count_if(notes.begin(), notes.end(), [](const tEditorNote& n) {
        return n.index >= 0 && n.index <= prm::lastParam;
    }));
}

class SetParam : public EngineTest {
protected:
    // The engine plays the default program, as after the host's open request.
    void SetUp() override {
        EngineTest::SetUp();
        engine().updateParams(true);
        clearRecords();
    }
    Ondrix& e() { return engine(); }
    void clearRecords() { instance->clearNotifications(); }
    std::vector<uint8_t> programBytes() {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&engine().program);
        return {bytes, bytes + sizeof engine().program};
    }
};

TEST_F(SetParam, ANegativeIndexDoesNothingAndAnEditorIndexIsOnlyReported) {
    clearRecords();
    const std::vector<uint8_t> before = programBytes();
    e().setParam(-5, 0.3f);
    EXPECT_TRUE(instance->notifications().empty());
    e().setParam(28700, 0.3f);
    EXPECT_EQ(programBytes(), before);
    EXPECT_EQ(instance->notifications(), (std::vector<tEditorNote>{{28700, std::bit_cast<uint32_t>(0.3f)}}));

    // An unassigned host slot asks for index -1: there is nothing before the record to read.
    EXPECT_EQ(e().getParam(-1), 0.0f);
    EXPECT_EQ(e().getParam(prm::lastParam + 1), 0.0f);
}

// Every value from outside passes one gate; the program, the engine and the editor then agree.
TEST_F(SetParam, TheValueGateDecidesWhatIsStoredAppliedAndReported) {
    struct Param {
        const char* name;
        int index;
        float defaultValue;
        int (*live)(const Ondrix&); // the engine field, as a number
    };
    const Param params[] = {
        {"Chan.Volume", chanIdx(0, prm::chanVolume), 0.7071068f,
         [](const Ondrix& o) { return static_cast<int>(std::lround(o.stateLive.chan[0].volume * 1e6f)); }},
        {"LFO.Key Sync", chanIdx(0, prm::lfoKeySync), 1.0f,
         [](const Ondrix& o) { return static_cast<int>(o.stateLive.chan[0].melody.lfoKeySync); }},
        {"Seq.Length", chanIdx(0, prm::seqLength), 0.23809524f,
         [](const Ondrix& o) { return o.stateLive.chan[0].seqLength; }},
    };
    struct Case {
        float value;
        float stored; // < 0: the parameter's default
    };
    const Case cases[] = {{nan, -1}, {inf, -1}, {-inf, -1}, {-0.5f, 0.0f}, {1.5f, 1.0f}};
    for (const Param& p : params)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " " + std::to_string(c.value));
            const float stored = c.stored < 0.0f ? p.defaultValue : c.stored;
            e().setParam(p.index, stored);
            const int expectedLive = p.live(e());
            e().setParam(p.index, 0.6f); // away from the outcome
            clearRecords();
            e().setParam(p.index, c.value);
            EXPECT_EQ(e().getParam(p.index), stored);
            EXPECT_EQ(p.live(e()), expectedLive);
            EXPECT_EQ(notesOf(instance->notifications(), p.index),
                      (std::vector<tEditorNote>{{p.index, std::bit_cast<uint32_t>(stored)}}));
        }
    // The sequencer's length never reaches zero steps, whatever arrives.
    e().setParam(chanIdx(0, prm::seqLength), -inf);
    EXPECT_GE(e().stateLive.chan[0].seqLength, 1);
}

// What the voices of channels 0 and 1 went through: channel 0's gone ("silenced 0"), every voice of
// both asked to fade ("faded all"), channel 0's alone ("faded 0"), or nothing ("").
std::string voiceEffect(const Ondrix& o) {
    const auto faded = [&](int ch) {
        const tChanState& c = o.stateLive.chan[ch];
        for (int r = 0; r < c.voiceCount; ++r)
            if (!(c.poly[r].flags & tPoly::fadeRequest)) return false;
        return c.voiceCount > 0;
    };
    if (o.stateLive.chan[0].voiceCount == 0) return "silenced 0";
    if (faded(0)) return faded(1) ? "faded all" : "faded 0";
    return "";
}

TEST_F(SetParam, ChangesReachTheVoicesExceptInABulkUpdate) {
    Ondrix& o = e();
    struct Case {
        int index;
        float value;
        const char* effect;
    };
    const Case cases[] = {
        {chanIdx(0, prm::chanTranspose), 0.75f, "faded 0"}, // "Chan.Transpose"
        {2, 0.25f, "faded all"},                            // "Master.Transpose"
        {chanIdx(0, prm::chanMode), 1.0f, "silenced 0"},    // to drum mode
        {chanIdx(0, prm::chanMode), 1.0f, ""},              // the same mode again
        {chanIdx(0, prm::chanOn), 0.0f, "silenced 0"},      // channel off
    };
    o.setParam(chanIdx(1, prm::chanOn), 1.0f); // a second channel that plays
    // Channel 0's stored drum key range takes every key, so that its notes play in either mode.
    o.program.setParamValue(chanIdx(0, prm::drumKeyHigh), 1.0f);
    for (const bool bulk : {false, true}) {
        o.setParam(chanIdx(0, prm::chanMode), 0.0f);
        o.setParam(chanIdx(0, prm::chanOn), 1.0f);
        const bool old = o.setUpdatingParams(bulk);
        for (const Case& c : cases) {
            o.allSoundOff(-1, true);
            o.noteOn(0, 1, 60, 100, false, false, 0, -1);
            o.noteOn(0, 1, 64, 100, false, false, 0, -1);
            ASSERT_EQ(o.stateLive.chan[0].voiceCount, 2) << c.index;
            ASSERT_EQ(o.stateLive.chan[1].voiceCount, 2) << c.index;
            o.setParam(c.index, c.value);
            EXPECT_EQ(voiceEffect(o), bulk ? "" : c.effect) << c.index << " bulk " << bulk;
        }
        o.setUpdatingParams(old);
    }
}

TEST_F(SetParam, ARejectedWaveKeepsItsNumberAndLeavesTheOscillatorSilent) {
    // An instance that found the default sound set: its category 1 holds the drum waves.
    instance.reset();
    ASSERT_EQ(writeSoundSet(temp.file("app/Kestrova/Ondrix")), 0);
    instance = makeInstance();
    ASSERT_TRUE(instance->built()) << instance->error();
    e().updateParams(true);
    const float known = 129.0f / 16384.0f;   // category 1, wavetable 1
    const float missing = 300.0f / 16384.0f; // category 2: its bank is not loaded
    struct Case {
        int ch;
        int index;
        Ondrix::tWavetableID (*wave)(const Ondrix&);
    };
    const Case cases[] = {
        {0, chanIdx(0, prm::oscWave + 1),
         [](const Ondrix& o) { return o.stateLive.chan[0].melody.osc[1].wave; }},
        {drumChan, chanIdx(drumChan, prm::drumSlotLocal(64, prm::drumWave)),
         [](const Ondrix& o) { return o.stateLive.chan[drumChan].drum.slot[64].wave; }},
    };
    for (const Case& c : cases) {
        e().setParam(c.index, known);
        EXPECT_EQ(c.wave(e()).category, 1);
        EXPECT_EQ(c.wave(e()).wavetable, 1);
        clearRecords();
        e().setParam(c.index, missing);
        EXPECT_EQ(e().getParam(c.index), missing) << c.index;
        EXPECT_EQ(c.wave(e()).category, 0);
        EXPECT_EQ(c.wave(e()).wavetable, 0);
        EXPECT_EQ(notesOf(instance->notifications(), c.index).back().asFloat(), missing);
    }
}

TEST_F(SetParam, ALoadedDrumRangeStaysAsLoaded) {
    Ondrix& o = e();
    const int low = chanIdx(drumChan, prm::drumKeyLow), high = chanIdx(drumChan, prm::drumKeyHigh);
    o.setParam(low, 0.0f);
    o.setParam(high, 40.0f / 127.0f);

    // A load sets the low key first: 60 above the old high key 40 must not fold the range.
    const bool old = o.setUpdatingParams(true);
    o.setParam(low, 60.0f / 127.0f);
    o.setParam(high, 100.0f / 127.0f);
    o.setUpdatingParams(old);
    EXPECT_EQ(o.stateLive.chan[drumChan].drum.keyLow, 60);
    EXPECT_EQ(o.stateLive.chan[drumChan].drum.keyHigh, 100);
    EXPECT_EQ(o.getParam(low), 60.0f / 127.0f);

    // A reversed range is turned around once the channel has been applied.
    o.program.setParamValue(low, 100.0f / 127.0f);
    o.program.setParamValue(high, 60.0f / 127.0f);
    o.updateChanMDParams(drumChan, true, true);
    EXPECT_EQ(o.stateLive.chan[drumChan].drum.keyLow, 60);
    EXPECT_EQ(o.stateLive.chan[drumChan].drum.keyHigh, 100);
    EXPECT_EQ(o.getParam(low), 60.0f / 127.0f);
    EXPECT_EQ(o.getParam(high), 100.0f / 127.0f);
}

TEST_F(SetParam, TheProgramTempoStaysWithinItsRange) {
    struct Case {
        float bpm;
        float kept;
    };
    const Case cases[] = {{0.5f, 1.0f},   {1500.0f, 999.0f}, {nan, 999.0f},
                          {-inf, 999.0f}, {120.0f, 120.0f},  {-40.0f, 1.0f}};
    for (const Case& c : cases) {
        e().prmSetBPM(c.bpm);
        EXPECT_EQ(e().prmGetBPM(), c.kept) << c.bpm;
    }
}

TEST_F(SetParam, TheEditorsAccessorsReadTheEngineAndStayInsideItsTables) {
    Ondrix& o = e();
    o.setParam(chanIdx(2, prm::seqLength), 1.0f);                     // "Seq.Length" 64
    o.setParam(chanIdx(2, prm::laneStepCode(4, 63)), 60.0f / 100.0f); // lane 5, step 64: +12
    o.setParam(chanIdx(2, prm::ifxType + 1), 19.0f / 33.0f);          // "IFX.2.Type": chorus
    EXPECT_EQ(o.getSeqLen(2), 64);
    EXPECT_EQ(o.getSeqStepNote(2, 4, 63), 12);
    EXPECT_EQ(o.getChanIFXType(2, 1), ifxChorus);
    EXPECT_EQ(o.getChanMode(drumChan), 1);

    // Indices outside the tables read as nothing, and selections outside them are refused.
    EXPECT_EQ(o.getSeqLen(16), 0);
    EXPECT_EQ(o.getSeqStepNote(2, 5, 0), 0);
    EXPECT_EQ(o.getSeqStepNote(2, 0, 64), 0);
    EXPECT_EQ(o.getChanIFXType(2, 2), 0);
    EXPECT_EQ(o.getChanDrumMuteGroup(drumChan, 65), 0);
    EXPECT_FALSE(o.getChanOn(-1));
    o.prmSetCurChan(3);
    o.prmSetCurChan(16);
    o.prmSetCurDrumSlot(3, 65);
    EXPECT_EQ(o.prmGetCurChan(), 3);
    EXPECT_EQ(o.prmGetCurDrumSlot(3), 0);
    EXPECT_EQ(o.prmGetCurDrumSlot(16), 0);
}

TEST_F(SetParam, TheEndOfAPitchWheelEditCentresTheBendOfTheEditedChannel) {
    e().prmSetCurChan(5);
    for (tChanMIDI& midi : e().chanMIDI)
        midi.pitchBend = 100;
    e().endEdit(evModWheel);
    EXPECT_EQ(e().chanMIDI[5].pitchBend, 100);
    e().endEdit(evPitchWheel);
    for (int ch = 0; ch < numChannels; ++ch)
        EXPECT_EQ(e().chanMIDI[ch].pitchBend, ch == 5 ? 8192 : 100) << ch;
}

// The two modes keep their fields in the same storage: a new mode takes the program's values for
// its own fields at once, as a reload of the program would, and plays with them.
TEST(ModeChange, TheNewModesStoredValuesApplyAtOnceAndPlay) {
    using tSettings = std::vector<std::pair<std::string, float>>;
    struct Case {
        const char* what;
        int ch;
        tSettings before; // in the old mode
        float mode;
        tSettings after; // in the new mode, so that a note sounds
        int key;
    };
    const std::vector<Case> cases = {
        {"drum to melody",
         drumChan,
         {{"[D0]Amp.Env.R", 0.3f}},
         0.0f,
         {{"Key Range.Low", 0.0f},
          {"Key Range.High", 1.0f},
          {"Velocity Range.Low", 0.0f},
          {"Velocity Range.High", 1.0f},
          {"Osc.1.Wave", waveValue(sawWave)}},
         60},
        {"melody to drum",
         0,
         {{"Filter.Env.R", 0.3f}, {"Arp.On/off", 1.0f}, {"Glide.Auto", 1.0f}},
         1.0f,
         {{"Key Range.Low", 0.0f},
          {"Key Range.High", 1.0f},
          {"[C1]Osc.Wave", waveValue(sawWave)},
          {"[C1]Amp.Volume", 0.7f},
          {"[C1]Filter.Cutoff", 1.0f}},
         36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tRenderHarness h;
        ASSERT_TRUE(h.built()) << h.error();
        Ondrix& o = h.engine();
        h.set(c.ch, "Chan.On/off", 1.0f);
        for (const auto& [name, value] : c.before)
            h.set(c.ch, name, value);
        h.set(c.ch, "Chan.Mode", c.mode);

        const auto chanBytes = [&o, &c] {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&o.stateLive.chan[c.ch]);
            return std::vector<uint8_t>(bytes, bytes + sizeof(tChanState));
        };
        const std::vector<uint8_t> changed = chanBytes();
        o.updateChanMDParams(c.ch, true, true);
        EXPECT_TRUE(chanBytes() == changed) << "a reload of the program changed the channel";

        for (const auto& [name, value] : c.after)
            h.set(c.ch, name, value);
        h.leadIn();
        o.noteOn(c.ch, c.ch, c.key, 100, false, false, 0, -1);
        EXPECT_EQ(o.getChanPoly(c.ch), 1);
        const tRenderOutput out = h.render(8192);
        const auto finite = [](float x) { return std::isfinite(x); };
        EXPECT_TRUE(std::all_of(out.left().begin(), out.left().end(), finite));
        EXPECT_GT(*std::max_element(out.left().begin(), out.left().end()), 1e-3f);
    }
}

// ---- The host's parameters ---------------------------------------------------------------------

class HostAutomation : public SetParam {
protected:
    void TearDown() override {
        std::fill(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM), 0);
        std::fill(std::begin(AUTOMATION_IDX), std::end(AUTOMATION_IDX), 0);
        SetParam::TearDown();
    }
    static void assign(int slot, int index) {
        AUTOMATION_PRM[slot] = index + 1;
        AUTOMATION_IDX[index] = slot + 1;
    }
};

TEST_F(HostAutomation, AnEditorChangeOfAMappedParameterReachesTheHost) {
    const int volume = chanIdx(0, prm::chanVolume), pan = chanIdx(0, prm::chanPan);
    assign(5, volume);
    instance->host.clearRecord();
    e().setParamAutomated(volume, 0.25f);
    e().setParamAutomated(pan, 0.75f);  // owns no host parameter
    e().setParamAutomated(volume, nan); // the host is told what the engine stores
    const auto automation = instance->host.automation();
    ASSERT_EQ(automation.size(), 2u);
    EXPECT_EQ(automation[0].index, 5);
    EXPECT_EQ(automation[0].value, 0.25f);
    EXPECT_EQ(automation[1].value, 0.7071068f);
    EXPECT_EQ(e().stateLive.chan[0].pan, 0.75f);
    EXPECT_EQ(e().getParam(volume), 0.7071068f);
    EXPECT_EQ(instance->host.getParameter(5), 0.7071068f);
}

TEST_F(HostAutomation, TheHostDrivesTheParameterItsSlotIsAssignedTo) {
    const int length = chanIdx(2, prm::seqLength); // "Seq.Length"
    assign(0, length);
    instance->host.setParameter(0, 1.0f);
    EXPECT_EQ(e().stateLive.chan[2].seqLength, 64);
    EXPECT_EQ(instance->host.getParameter(0), 1.0f);

    // An unassigned slot changes nothing in the engine and reads back what the host set.
    clearRecords();
    const std::vector<uint8_t> before = programBytes();
    instance->host.setParameter(7, 0.6f);
    EXPECT_EQ(programBytes(), before);
    EXPECT_TRUE(instance->notifications().empty());
    EXPECT_EQ(instance->host.getParameter(7), 0.6f);
}

// ---- Bulk updates ------------------------------------------------------------------------------------

class UpdateFamily : public SetParam {
protected:
    void SetUp() override {
        SetParam::SetUp();
        instance->openEditor();
        clearRecords();
    }
};

TEST_F(UpdateFamily, AReSendIsFramedByTheBulkFlag) {
    e().program.setParamValue(3, 0.5f); // stored, not applied
    e().updateGlobalParams(false);
    const std::vector<tEditorNote> notes = instance->notifications();
    ASSERT_EQ(notes.size(), 19u);
    EXPECT_EQ(notes.front(), (tEditorNote{evBulkUpdate, std::bit_cast<uint32_t>(1.0f)}));
    EXPECT_EQ(notes[1].index, 0);
    EXPECT_EQ(notes[4], (tEditorNote{3, std::bit_cast<uint32_t>(0.5f)}));
    EXPECT_EQ(notes.back(), (tEditorNote{evBulkUpdate, std::bit_cast<uint32_t>(0.0f)}));
    EXPECT_EQ(instance->editor().updateGlobalParamsCalls, 1);
    EXPECT_EQ(e().stateLive.masterVoiceLimit, 128);

    // Inside another bulk update the re-send restores the flag it found.
    clearRecords();
    const bool old = e().setUpdatingParams(true);
    e().updateSFXParams(true);
    const std::vector<tEditorNote> nested = notesOf(instance->notifications(), evBulkUpdate);
    e().setUpdatingParams(old);
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested.back().asFloat(), 1.0f);

    // ... and a re-send to the editor waits for the end of the running one.
    e().setUpdatingParams(true);
    clearRecords();
    e().updateChanSeqParams(0, false);
    EXPECT_TRUE(instance->notifications().empty());
    e().setUpdatingParams(false);
}

TEST_F(UpdateFamily, AReSendToTheEngineAppliesWithoutSideEffects) {
    Ondrix& o = e();
    o.noteOn(0, 0, 60, 100, false, false, 0, -1);
    o.noteOn(0, 0, 64, 100, false, false, 0, -1);
    o.program.setParamValue(chanIdx(0, prm::chanTranspose), 1.0f); // transpose +48
    o.program.setParamValue(chanIdx(0, prm::seqOn), 1.0f);         // sequencer on
    o.updateChanParams(0, true, false);
    EXPECT_EQ(o.stateLive.chan[0].transpose, 48);
    EXPECT_TRUE(o.stateLive.chan[0].seqOn);
    EXPECT_EQ(voiceEffect(o), "");
    EXPECT_EQ(o.stateLive.chan[0].voiceCount, 2);
    EXPECT_FALSE(o.updatingParams);
}

TEST_F(UpdateFamily, EachPartSendsItsValues) {
    Ondrix& o = e();
    o.setParam(chanIdx(3, prm::chanMode), 1.0f); // channel 4 becomes a drum channel too
    o.prmSetCurChan(drumChan);
    o.prmSetCurDrumSlot(drumChan, 5);
    struct Case {
        const char* what;
        void (*send)(Ondrix&);
        int values;
    };
    const Case cases[] = {
        {"sequencer", [](Ondrix& x) { x.updateChanSeqParams(0, false); }, 661},
        {"melody", [](Ondrix& x) { x.updateChanMDParams(0, false, false); }, 46},
        {"edited drum channel", [](Ondrix& x) { x.updateChanMDParams(drumChan, false, false); }, 20},
        {"edited drum channel, kept view", [](Ondrix& x) { x.updateChanMDParams(drumChan, false, true); },
         1108},
        {"other drum channel", [](Ondrix& x) { x.updateChanMDParams(3, false, false); }, 1108},
        {"one drum slot", [](Ondrix& x) { x.updateChanDrumSlotParams(64, false); }, 17},
        {"every drum slot", [](Ondrix& x) { x.updateChanDrumSlotParams(-1, false); }, 1105},
        {"common, all channels", [](Ondrix& x) { x.updateChanCommonParams(-1, false); }, 16 * 20},
        // Globals, then per channel the common and sequencer values and the mode's values: 14
        // melody channels, the edited drum channel's slot and the other drum channel's all.
        {"everything", [](Ondrix& x) { x.updateParams(false); }, 17 + 16 * (20 + 661) + 14 * 46 + 20 + 1108},
    };
    for (const Case& c : cases) {
        clearRecords();
        c.send(o);
        EXPECT_EQ(valueCount(instance->notifications()), c.values) << c.what;
    }

    // The edited drum channel shows its selected slot: the pads hear of it first.
    clearRecords();
    o.updateChanMDParams(drumChan, false, false);
    const std::vector<tEditorNote> notes = instance->notifications();
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[1], (tEditorNote{evDrumPad + 5, drumChan | 1u << 16}));
    EXPECT_EQ(notes[2].index, chanIdx(drumChan, prm::drumSlotLocal(5, prm::drumWave)));

    // Each channel's common values follow its name event.
    clearRecords();
    o.updateChanCommonParams(-1, false);
    const std::vector<tEditorNote> common = instance->notifications();
    for (int ch = 0; ch < 16; ++ch) {
        const auto name = std::find(common.begin(), common.end(),
                                    tEditorNote{evChanName + ch, std::bit_cast<uint32_t>(1.0f)});
        ASSERT_NE(name, common.end()) << ch;
        EXPECT_EQ((name + 1)->index, chanIdx(ch, prm::chanMode)) << ch;
    }
}

TEST_F(UpdateFamily, TheEditedDrumChannelGetsEverySlotFromAReSendToTheEngine) {
    Ondrix& o = e();
    o.prmSetCurChan(drumChan);
    o.prmSetCurDrumSlot(drumChan, 5);
    o.program.setParamValue(chanIdx(drumChan, prm::drumSlotLocal(40, prm::drumVolume)),
                            0.25f); // slot 40 "Amp.Volume"
    o.updateChanMDParams(drumChan, true, false);
    EXPECT_EQ(o.stateLive.chan[drumChan].drum.slot[40].volume, 0.25f);
}

} // namespace
