// The MIDI interpreter: which channels a message reaches, the controller state it leaves, data
// entry, program change, system exclusive, MIDI learn and the assignment dispatch. Most tests run
// the interpreter against a recording stand-in of the instrument, so that every call it makes is
// visible; the last ones run it inside an instance, with its voices, parameters and locks.
#include "instrument/engineState.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/midi/midiInterpreter.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "tests/framework/files/fileFixture.h"
#include "tests/support/callRecord.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The instrument as the interpreter sees it; every call leaves a line in `calls`.
class tRecordingEnv final : public tMIDIEnv {
public:
    tRecordingEnv() {
        for (int ch = 0; ch < numChannels; ++ch) {
            tChanMIDI& c = midi[ch];
            c = {};
            c.rhythmPart = ch == 9;
            c.pitchBend = 8192;
            c.midiVolume[0] = c.midiVolume[1] = 100;
            c.midiPan[0] = c.midiPan[1] = 64;
            c.midiExpression[0] = c.midiExpression[1] = 127;
            c.nrpn = c.rpn = 0x7F7F;
            live->chan[ch].on = true;
            layer[ch] = {ch, ch};
        }
    }

    // Channels first..last form one layer.
    void link(int first, int last) {
        for (int ch = first; ch <= last; ++ch)
            layer[ch] = {first, last};
    }
    void send(int status, int d1, int d2 = 0) {
        executeMIDIMessage(*this, {status & 0x0F, status & 0xF0, d1, d2});
    }
    void cc(int ch, int number, int value) { send(0xB0 | ch, number, value); }
    std::vector<std::string> take() { return std::exchange(calls, {}); }

    tChanMIDI* midiState() override { return midi; }
    tEngineState& liveState() override { return *live; }
    const tConfig& configuration() override { return config; }
    int editedChan() override { return edited; }
    void linkedChans(int ch, int* first, int* last) override {
        *first = layer[ch].first;
        *last = layer[ch].second;
    }
    void noteOn(int first, int last, int key, int velocity) override {
        log("noteOn", first, last, key, velocity);
    }
    void noteOff(int first, int last, int key) override { log("noteOff", first, last, key); }
    void allSoundOff(int ch) override { log("allSoundOff", ch); }
    void allNotesOff(int ch) override { log("allNotesOff", ch); }
    void resetControls(int ch) override { log("resetControls", ch); }
    void setParam(int index, float value) override {
        params.emplace_back(index, value);
        log("setParam", index);
    }
    void setParamAutomated(int index, float value) override {
        automated.emplace_back(index, value);
        log("setParamAutomated", index);
    }
    int patchCategory(int number) override {
        for (std::size_t i = 0; i < categories.size(); ++i)
            if (categories[i].first == number) return static_cast<int>(i);
        return -1;
    }
    int patchCount(int category) override { return categories.at(static_cast<std::size_t>(category)).second; }
    void loadPatch(int ch, int category, int patch) override { log("loadPatch", ch, category, patch); }
    void GMReset() override { log("GMReset"); }
    void notify(int event, float value) override {
        events.emplace_back(event, value);
        log("notify", event);
    }
    void notify(int event) override { log("lamp", event - evChanLamp); }

    tChanMIDI midi[numChannels];
    std::unique_ptr<tEngineState> live = std::make_unique<tEngineState>();
    tConfig config;
    int edited = 0;
    std::pair<int, int> layer[numChannels];
    // (number, patch count) of each loaded category, in list order.
    std::vector<std::pair<int, int>> categories;
    std::vector<std::pair<int, float>> params, automated, events;
    std::vector<std::string> calls;

private:
    template <typename... Args> void log(const char* name, Args... args) {
        std::string line = name;
        line += '(';
        [[maybe_unused]] const char* sep = "";
        ((line += sep, line += std::to_string(args), sep = ","), ...);
        calls.push_back(line + ')');
    }
};

std::vector<std::string> without(std::vector<std::string> lines, const std::string& prefix) {
    std::erase_if(lines, [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    return lines;
}

// Every test starts and ends with empty assignment tables.
class MIDIInterpreter : public ::testing::Test {
protected:
    void SetUp() override { clearMIDIassign(); }
    void TearDown() override { clearMIDIassign(); }

    tRecordingEnv env;
};

TEST(MIDIBytes, HighBitsOfDataBytesAreDropped) {
    const struct {
        unsigned char bytes[3];
        tMIDIMessage expected;
    } cases[] = {
        {{0x90, 0x3C, 0xFF}, {0, 0x90, 0x3C, 0x7F}},  {{0xB0, 0xFF, 0x40}, {0, 0xB0, 0x7F, 0x40}},
        {{0xE0, 0xFF, 0xFF}, {0, 0xE0, 0x7F, 0x7F}},  {{0x80, 0x80, 0x80}, {0, 0x80, 0x00, 0x00}},
        {{0x9F, 0x40, 0x64}, {15, 0x90, 0x40, 0x64}},
    };
    for (const auto& c : cases) {
        char bytes[3];
        for (int i = 0; i < 3; ++i)
            bytes[i] = static_cast<char>(c.bytes[i]);
        const tMIDIMessage m = midiMessageFromBytes(bytes);
        SCOPED_TRACE(testing::Message()
                     << std::hex << int(c.bytes[0]) << ' ' << int(c.bytes[1]) << ' ' << int(c.bytes[2]));
        EXPECT_EQ(m.chan, c.expected.chan);
        EXPECT_EQ(m.type, c.expected.type);
        EXPECT_EQ(m.data1, c.expected.data1);
        EXPECT_EQ(m.data2, c.expected.data2);
    }
}

TEST(MIDIBytes, NumbersAreLimitedToTheirRanges) {
    const struct {
        int chan, d1, d2;
        tMIDIMessage expected;
    } cases[] = {
        {17, 300, -5, {15, 0xE0, 127, 0}},
        {-1, -5, 300, {0, 0xE0, 0, 127}},
        {3, 64, 0, {3, 0xE0, 64, 0}},
    };
    for (const auto& c : cases) {
        const tMIDIMessage m = midiMessageLimited(c.chan, 0xE0, c.d1, c.d2);
        EXPECT_EQ(m.chan, c.expected.chan);
        EXPECT_EQ(m.data1, c.expected.data1);
        EXPECT_EQ(m.data2, c.expected.data2);
    }
}

TEST_F(MIDIInterpreter, MessagesReachTheLayerPriorityChannelOrPolyChannel) {
    const struct {
        const char* name;
        bool priority;
        bool polyOn; // CC 127 sent on channel 3 first
        int status, d1, d2;
        std::vector<std::string> calls;
    } cases[] = {
        {"note on a linked channel",
         false,
         false,
         0x93,
         60,
         100,
         {"lamp(2)", "lamp(3)", "lamp(4)", "noteOn(2,4,60,100)"}},
        {"note off", false, false, 0x83, 60, 10, {"lamp(2)", "lamp(3)", "lamp(4)", "noteOff(2,4,60)"}},
        {"velocity 0 is a note off",
         false,
         false,
         0x93,
         60,
         0,
         {"lamp(2)", "lamp(3)", "lamp(4)", "noteOff(2,4,60)"}},
        {"a channel alone", false, false, 0x95, 60, 100, {"lamp(5)", "noteOn(5,5,60,100)"}},
        {"priority sends to the edited channel",
         true,
         false,
         0x90,
         60,
         100,
         {"lamp(2)", "lamp(3)", "lamp(4)", "noteOn(2,4,60,100)"}},
        {"poly mode keeps notes on the layer",
         false,
         true,
         0x93,
         60,
         100,
         {"lamp(2)", "lamp(3)", "lamp(4)", "noteOn(2,4,60,100)"}},
        {"poly mode keeps controllers on the channel", false, true, 0xB3, 7, 50, {"lamp(3)"}},
        {"a system status is no channel message", false, false, 0xF3, 1, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tRecordingEnv e;
        e.link(2, 4);
        e.edited = 3;
        e.live->priorityMode = c.priority;
        if (c.polyOn) e.cc(3, 127, 0);
        e.take();
        e.send(c.status, c.d1, c.d2);
        EXPECT_EQ(e.take(), c.calls);
    }
}

TEST_F(MIDIInterpreter, PolyModeDecidesWhetherVolumeReachesTheLayer) {
    env.link(2, 4);
    const auto volumes = [&] {
        return std::vector<float>{env.midi[2].midiVolume[1], env.midi[3].midiVolume[1],
                                  env.midi[4].midiVolume[1]};
    };
    env.cc(3, 127, 0);
    env.cc(3, 7, 20);
    EXPECT_EQ(volumes(), (std::vector<float>{100, 20, 100}));
    EXPECT_TRUE(env.midi[2].polyMode && env.midi[3].polyMode && env.midi[4].polyMode);
    env.cc(3, 126, 0);
    env.cc(3, 7, 30);
    EXPECT_EQ(volumes(), (std::vector<float>{30, 30, 30}));
    EXPECT_FALSE(env.midi[2].polyMode || env.midi[3].polyMode || env.midi[4].polyMode);
}

TEST_F(MIDIInterpreter, ControllersSetTheChannelState) {
    env.link(2, 3);
    env.edited = 2;
    env.cc(2, 7, 11);
    env.cc(2, 10, 12);
    env.cc(2, 11, 13);
    env.cc(2, 0, 121);
    env.cc(2, 32, 5);
    env.cc(2, 1, 127);
    for (int ch : {2, 3}) {
        EXPECT_EQ(env.midi[ch].midiVolume[1], 11) << ch;
        EXPECT_EQ(env.midi[ch].midiPan[1], 12) << ch;
        EXPECT_EQ(env.midi[ch].midiExpression[1], 13) << ch;
        EXPECT_EQ(env.midi[ch].modulation, 127) << ch;
        // The current values move toward their targets in the block loop, not here.
        EXPECT_EQ(env.midi[ch].midiVolume[0], 100) << ch;
    }
    // Bank select stays on the addressed channel.
    EXPECT_EQ(env.midi[2].bankMSB, 121);
    EXPECT_EQ(env.midi[2].bankLSB, 5);
    EXPECT_EQ(env.midi[3].bankMSB, 0);
    EXPECT_EQ(env.midi[3].bankLSB, 0);
    // The modulation wheel of the edited channel follows; another channel's does not move it.
    EXPECT_EQ(env.events, (std::vector<std::pair<int, float>>{{evModWheel, 1.0f}}));
    env.cc(5, 1, 64);
    EXPECT_EQ(env.events.size(), 1u);

    const struct { int value, sustain; } pedal[] = {{63, 0}, {64, 1}, {127, 1}, {0, 0}};
    for (const auto& p : pedal) {
        env.cc(2, 64, p.value);
        EXPECT_EQ(env.midi[2].sustain, p.sustain) << p.value;
        EXPECT_EQ(env.midi[3].sustain, p.sustain) << p.value;
    }
}

TEST_F(MIDIInterpreter, PitchBendIsStoredAndShownForTheEditedChannel) {
    env.link(2, 3);
    env.edited = 3;
    env.send(0xE2, 0x7F, 0x7F);
    EXPECT_EQ(env.midi[2].pitchBend, 16383);
    EXPECT_EQ(env.midi[3].pitchBend, 16383);
    EXPECT_EQ(env.midi[4].pitchBend, 8192);
    ASSERT_EQ(env.events.size(), 1u);
    EXPECT_EQ(env.events[0].first, evPitchWheel);
    EXPECT_FLOAT_EQ(env.events[0].second, 16383.0f / 16384.0f);
    env.send(0xE5, 0, 64);
    EXPECT_EQ(env.midi[5].pitchBend, 8192);
    EXPECT_EQ(env.events.size(), 1u);
}

TEST_F(MIDIInterpreter, SostenutoHoldsOnlyTheVoicesSoundingWhenItGoesDown) {
    tChanState& chan = env.live->chan[1];
    chan.voiceCount = 3;
    chan.poly[0].flags = tPoly::keyHeld;
    chan.poly[1].flags = 0; // released and finished
    chan.poly[2].flags = tPoly::fading;
    chan.poly[3].flags = tPoly::keyHeld; // beyond the voice count
    env.cc(1, 66, 100);
    EXPECT_EQ(env.midi[1].sostenuto, 100);
    EXPECT_EQ(chan.poly[0].sostenutoHeld, 1);
    EXPECT_EQ(chan.poly[1].sostenutoHeld, 0);
    EXPECT_EQ(chan.poly[2].sostenutoHeld, 1);
    EXPECT_EQ(chan.poly[3].sostenutoHeld, 0);

    // A voice started while the pedal is down is not caught by a change of its value.
    chan.voiceCount = 4;
    env.cc(1, 66, 90);
    EXPECT_EQ(chan.poly[3].sostenutoHeld, 0);
    EXPECT_EQ(env.midi[1].sostenuto, 90);

    env.cc(1, 66, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(chan.poly[i].sostenutoHeld, 0) << i;

    // A channel that is off keeps its voices' flags.
    chan.on = false;
    env.cc(1, 66, 127);
    EXPECT_EQ(chan.poly[0].sostenutoHeld, 0);
    EXPECT_EQ(env.midi[1].sostenuto, 127);
}

TEST_F(MIDIInterpreter, ChannelModeMessagesActOnEveryChannelOfTheRange) {
    env.link(6, 7);
    using tParams = std::vector<std::pair<int, float>>;
    const struct {
        int number;
        bool omni;
        std::vector<std::string> calls;
        tParams params;
    } cases[] = {
        {120, true, {"allSoundOff(6)", "allSoundOff(7)"}, {}},
        {121, true, {"resetControls(6)", "resetControls(7)"}, {}},
        {123, true, {"allNotesOff(6)", "allNotesOff(7)"}, {}},
        {124, true, {"setParam(5)"}, {{5, 1.0f}}},
        {125, true, {"setParam(5)"}, {{5, 0.0f}}},
        {124, false, {}, {}},
        {125, false, {}, {}},
        {122, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        env.config.rxOmni = c.omni;
        env.params.clear();
        env.cc(7, c.number, 0);
        EXPECT_EQ(without(env.take(), "lamp"), c.calls);
        EXPECT_EQ(env.params, c.params);
    }
}

// Data entry: a sequence of controllers on channel 0 and the parameter change it makes.
struct tEntryCase {
    const char* name;
    int mode; // of channel 0
    std::vector<std::pair<int, int>> controllers;
    int local; // -1: no change
    float value;
};

TEST_F(MIDIInterpreter, DataEntryTurnsRPNAndNRPNIntoParameters) {
    const int slot24 = prm::modeFirst + 17 * 24;
    const tEntryCase cases[] = {
        {"RPN 0 bend range 12", 0, {{101, 0}, {100, 0}, {6, 12}}, 704, 0.5f},
        {"RPN 0 bend range 30 is limited", 0, {{101, 0}, {100, 0}, {6, 30}}, 704, 1.0f},
        {"RPN 0 on a drum channel", 1, {{101, 0}, {100, 0}, {6, 12}}, -1, 0},
        {"RPN 2 coarse tune", 1, {{101, 0}, {100, 2}, {6, 64}}, 23, 0.5f},
        {"RPN 2 below 16 is limited", 0, {{101, 0}, {100, 2}, {6, 4}}, 23, 0.0f},
        {"RPN 5 MSB only", 0, {{101, 0}, {100, 5}, {6, 8}}, 719, 0.5f},
        {"RPN 5 with LSB", 0, {{101, 0}, {100, 5}, {6, 8}, {38, 64}}, 719, std::sqrt(8.5f / 32.0f)},
        {"RPN 5 reads the stored MSB", 0, {{101, 0}, {100, 5}, {6, 2}, {38, 0}}, 719, 0.25f},
        {"unknown RPN", 0, {{101, 0}, {100, 3}, {6, 8}}, -1, 0},
        {"null RPN", 0, {{101, 0x7F}, {100, 0x7F}, {6, 8}}, -1, 0},
        {"nothing selected", 0, {{6, 8}}, -1, 0},
        {"NRPN LFO rate", 0, {{99, 1}, {98, 8}, {6, 127}}, 706, 1.0f},
        {"NRPN vibrato depth", 0, {{99, 1}, {98, 9}, {6, 127}}, 719, std::sqrt(1.0f / 32.0f)},
        {"NRPN vibrato delay", 0, {{99, 1}, {98, 0x0A}, {6, 0}}, 710, 0.0f},
        {"NRPN cutoff", 0, {{99, 1}, {98, 0x20}, {6, 127}}, 721, 1.0f},
        {"NRPN resonance", 0, {{99, 1}, {98, 0x21}, {6, 127}}, 722, 1.0f},
        {"NRPN attack", 0, {{99, 1}, {98, 0x63}, {6, 127}}, 732, 1.0f},
        {"NRPN decay", 0, {{99, 1}, {98, 0x64}, {6, 127}}, 733, 1.0f},
        {"NRPN sustain", 0, {{99, 1}, {98, 0x65}, {6, 127}}, 734, 1.0f},
        {"NRPN release", 0, {{99, 1}, {98, 0x66}, {6, 127}}, 735, 1.0f},
        {"melody NRPN on a drum channel", 1, {{99, 1}, {98, 0x20}, {6, 127}}, -1, 0},
        {"drum volume of note 48", 1, {{99, 0x1A}, {98, 0x30}, {6, 127}}, slot24 + 7, 1.0f},
        {"drum volume on a melody channel", 0, {{99, 0x1A}, {98, 0x30}, {6, 127}}, -1, 0},
        {"drum cutoff of note 24", 1, {{99, 0x14}, {98, 24}, {6, 127}}, prm::modeFirst + 4, 1.0f},
        {"drum chorus of note 88", 1, {{99, 0x1E}, {98, 88}, {6, 127}}, prm::modeFirst + 17 * 64 + 15, 1.0f},
        {"drum semitone", 1, {{99, 0x18}, {98, 48}, {6, 64}}, slot24 + 2, 0.5f},
        {"drum row 0x1B is none", 1, {{99, 0x1B}, {98, 48}, {6, 64}}, -1, 0},
        {"drum note 23 on the first row", 1, {{99, 0x14}, {98, 23}, {6, 64}}, -1, 0},
        {"drum note 89 on the first row", 1, {{99, 0x14}, {98, 89}, {6, 64}}, -1, 0},
        {"drum note 0 on another row", 1, {{99, 0x1A}, {98, 0}, {6, 64}}, -1, 0},
        {"drum note 127 on another row", 1, {{99, 0x1E}, {98, 127}, {6, 64}}, -1, 0},
        {"an NRPN select ends the RPN", 0, {{101, 0}, {100, 0}, {99, 1}, {98, 0x7F}, {6, 12}}, -1, 0},
        {"an RPN select ends the NRPN", 0, {{99, 1}, {98, 8}, {101, 0}, {100, 0}, {6, 12}}, 704, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tRecordingEnv e;
        e.live->chan[0].mode = c.mode;
        for (const auto& [number, value] : c.controllers)
            e.cc(0, number, value);
        if (c.local < 0) {
            EXPECT_TRUE(e.params.empty());
            continue;
        }
        ASSERT_FALSE(e.params.empty());
        EXPECT_EQ(e.params.back().first, c.local);
        EXPECT_FLOAT_EQ(e.params.back().second, c.value);
    }
}

TEST_F(MIDIInterpreter, DataEntryObeysTheReceiveSwitchesAndReachesTheLayer) {
    const struct {
        bool rpn, nrpn;
        std::size_t changes;
    } cases[] = {{true, true, 2}, {false, true, 1}, {true, false, 1}, {false, false, 0}};
    for (const auto& c : cases) {
        tRecordingEnv e;
        e.config.rxRPN = c.rpn;
        e.config.rxNRPN = c.nrpn;
        for (const auto& [number, value] : std::vector<std::pair<int, int>>{{101, 0}, {100, 0}, {6, 12}})
            e.cc(0, number, value);
        for (const auto& [number, value] : std::vector<std::pair<int, int>>{{99, 1}, {98, 0x20}, {6, 12}})
            e.cc(0, number, value);
        EXPECT_EQ(e.params.size(), c.changes) << c.rpn << c.nrpn;
    }
    env.link(4, 5);
    for (const auto& [number, value] : std::vector<std::pair<int, int>>{{101, 0}, {100, 2}, {6, 64}})
        env.cc(4, number, value);
    EXPECT_EQ(env.params,
              (std::vector<std::pair<int, float>>{{prm::chanIndex(4, prm::chanTranspose), 0.5f},
                                                  {prm::chanIndex(5, prm::chanTranspose), 0.5f}}));
}

TEST_F(MIDIInterpreter, ProgramChangeLoadsByBankAndRhythmPart) {
    const struct {
        const char* name;
        int chan, msb, lsb, program;
        bool rx;
        std::vector<std::string> calls;
    } cases[] = {
        {"melody part", 0, 0, 0, 16, true, {"loadPatch(0,0,16)"}},
        {"rhythm part", 9, 0, 0, 16, true, {"loadPatch(9,1,2)"}},
        {"rhythm part, program 127", 9, 0, 0, 127, true, {"loadPatch(9,1,15)"}},
        {"bank 127 picks the category", 9, 127, 5, 16, true, {"loadPatch(9,2,16)"}},
        {"bank 127 on a melody part", 0, 127, 5, 3, true, {"loadPatch(0,2,3)"}},
        {"category not loaded", 0, 127, 6, 3, true, {}},
        {"patch beyond the count", 0, 127, 5, 20, true, {}},
        {"receive switch off", 0, 0, 0, 16, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tRecordingEnv e;
        e.categories = {{0, 128}, {1, 16}, {5, 20}};
        e.config.rxProgramChange = c.rx;
        e.cc(c.chan, 0, c.msb);
        e.cc(c.chan, 32, c.lsb);
        e.take();
        e.send(0xC0 | c.chan, c.program);
        EXPECT_EQ(without(e.take(), "lamp"), c.calls);
    }
}

// System-exclusive messages and what each does.
struct tSysExCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> calls;
};

const tSysExCase sysExCases[] = {
    {"GM System On", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {"GMReset()"}},
    {"GM master volume", {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7}, {"setParam(0)"}},
    {"GS reset", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, {"GMReset()"}},
    {"GS reverb tone", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x31, 0x7F, 0x00, 0xF7}, {"setParam(15)"}},
    {"GS reverb level", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x33, 0x7F, 0x00, 0xF7}, {"setParam(16)"}},
    {"GS reverb time", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x34, 0x7F, 0x00, 0xF7}, {"setParam(14)"}},
    {"GS chorus level", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x3A, 0x7F, 0x00, 0xF7}, {"setParam(12)"}},
    {"GS chorus rate", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x3D, 0x7F, 0x00, 0xF7}, {"setParam(9)"}},
    {"GS chorus width", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x3E, 0x7F, 0x00, 0xF7}, {"setParam(10)"}},
    {"GS other effect", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x30, 0x7F, 0x00, 0xF7}, {}},
    {"GS rhythm part", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x01, 0x00, 0xF7}, {}},
    {"other maker", {0xF0, 0x43, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, {}},
    {"no system exclusive", {0xF1, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, {}},
};

// Each message copied to a buffer of exactly its size, so that AddressSanitizer sees any read
// beyond it.
void runSysEx(tRecordingEnv& e, const std::vector<uint8_t>& bytes, std::size_t size) {
    auto buffer = std::make_unique<uint8_t[]>(size);
    std::copy_n(bytes.begin(), size, buffer.get());
    executeMIDISysEx(e, buffer.get(), size);
}

TEST_F(MIDIInterpreter, SystemExclusiveMessagesAndEveryTruncatedPrefix) {
    for (const tSysExCase& c : sysExCases) {
        SCOPED_TRACE(c.name);
        tRecordingEnv whole;
        runSysEx(whole, c.bytes, c.bytes.size());
        EXPECT_EQ(whole.calls, c.calls);
        // The shortest message that acts ends at its last byte read: GM System On at 6 bytes,
        // the master volume at 7, GS at 9. Anything shorter does nothing.
        const std::size_t needed = c.bytes[1] == 0x7E ? 6 : c.bytes[1] == 0x7F ? 7 : 9;
        for (std::size_t size = 1; size < c.bytes.size(); ++size) {
            tRecordingEnv cut;
            runSysEx(cut, c.bytes, size);
            if (size < needed) {
                EXPECT_TRUE(cut.calls.empty()) << size;
                EXPECT_EQ(cut.midi[0].rhythmPart, 0) << size;
            } else {
                EXPECT_EQ(cut.calls, c.calls) << size;
            }
        }
    }
    tRecordingEnv e;
    executeMIDISysEx(e, nullptr, 9);
    executeMIDISysEx(e, nullptr, 0);
    EXPECT_TRUE(e.calls.empty());
}

TEST_F(MIDIInterpreter, SystemExclusiveValuesAndRhythmParts) {
    runSysEx(env, {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0xC0, 0xF7}, 8);
    runSysEx(env, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x01, 0x3A, 0xBF, 0x00, 0xF7}, 11);
    // A high bit on a value byte is dropped.
    EXPECT_EQ(env.params, (std::vector<std::pair<int, float>>{{0, 64.0f / 127.0f}, {12, 63.0f / 127.0f}}));

    // Part block -> channel: 0 is channel 10, 1..9 channels 1..9, 10..15 channels 11..16.
    const struct { int block, chan; } blocks[] = {{0, 9}, {1, 0}, {9, 8}, {10, 10}, {15, 15}};
    for (const auto& b : blocks) {
        tRecordingEnv e;
        const uint8_t address = static_cast<uint8_t>(0x10 | b.block);
        runSysEx(e, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, address, 0x15, 0x02, 0x00, 0xF7}, 11);
        for (int ch = 0; ch < numChannels; ++ch)
            EXPECT_EQ(e.midi[ch].rhythmPart, ch == b.chan || ch == 9) << b.block << ' ' << ch;
        runSysEx(e, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, address, 0x15, 0x00, 0x00, 0xF7}, 11);
        EXPECT_EQ(e.midi[b.chan].rhythmPart, 0) << b.block;
    }
}

TEST_F(MIDIInterpreter, ArmedEntriesLearnFromTheFirstCodedMessageOnly) {
    MIDIASSIGN_GL[3].state = tMIDIAssign::armed;
    MIDIASSIGN_CH[4].state = tMIDIAssign::armed;
    MIDIASSIGN_MD[1][20].state = tMIDIAssign::armed;
    MIDIASSIGN_CT[2].state = tMIDIAssign::armed;
    countMIDIassign();
    takeMIDIassignChanged();

    // A program change and bank select carry no code: nothing is learnt.
    env.send(0xC0, 5);
    env.cc(0, 0, 1);
    EXPECT_EQ(learnCount[learnGL][0].load(), 1);

    env.send(0x90, 60, 127);
    for (const tMIDIAssign* entry :
         {&MIDIASSIGN_GL[3], &MIDIASSIGN_CH[4], &MIDIASSIGN_MD[1][20], &MIDIASSIGN_CT[2]}) {
        EXPECT_EQ(entry->state, 0);
        EXPECT_EQ(entry->code, midiCodeNoteOnVelocity);
        EXPECT_EQ(entry->minimum, 0.0f);
        EXPECT_EQ(entry->maximum, 1.0f);
        EXPECT_EQ(entry->reversed, 0);
    }
    for (const tLearnTable row : {learnGL, learnCH, learnDrum, learnCT}) {
        EXPECT_EQ(learnCount[row][0].load(), 0) << row;
        EXPECT_EQ(learnCount[row][1 + midiCodeNoteOnVelocity].load(), 1) << row;
    }
    EXPECT_EQ(env.events, (std::vector<std::pair<int, float>>{{evAssignMap, -1.0f}}));
    EXPECT_TRUE(takeMIDIassignChanged());

    // The next message finds nothing armed.
    env.events.clear();
    env.cc(0, 7, 100);
    EXPECT_EQ(MIDIASSIGN_GL[3].code, midiCodeNoteOnVelocity);
    EXPECT_TRUE(env.events.empty());
    EXPECT_FALSE(takeMIDIassignChanged());
}

TEST_F(MIDIInterpreter, EachSourceGivesItsCodeAndValue) {
    const struct {
        int status, d1, d2, code;
        float v;
    } cases[] = {
        {0x90, 60, 127, midiCodeNoteOnVelocity, 1.0f},
        {0x80, 60, 0, midiCodeNoteOffVelocity, 0.0f},
        {0x90, 60, 0, midiCodeNoteOffVelocity, 0.0f},
        {0xA0, 60, 127, midiCodeAftertouch, 1.0f},
        {0xD0, 127, 0, midiCodeAftertouch, 1.0f},
        {0xE0, 0, 64, midiCodePitchBend, 0.5f},
        {0xB0, 74, 127, 74, 1.0f},
        {0xB0, 6, 0, 6, 0.0f},
        {0xB0, 64, 127, 64, 1.0f},
        {0xB0, 122, 127, 122, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        clearMIDIassign();
        regMIDIassignGL(c.code, 2, 0.2f, 0.6f, false);
        tRecordingEnv e;
        e.send(c.status, c.d1, c.d2);
        ASSERT_EQ(e.automated.size(), 1u);
        EXPECT_EQ(e.automated[0].first, 2);
        EXPECT_FLOAT_EQ(e.automated[0].second, 0.2f + 0.4f * c.v);
    }
    // Controllers that do their own work are never dispatched.
    for (const int number : {0, 32, 120, 121, 123, 124, 125, 126, 127}) {
        clearMIDIassign();
        regMIDIassignGL(number, 2, 0.0f, 1.0f, false);
        tRecordingEnv e;
        e.cc(0, number, 127);
        EXPECT_TRUE(e.automated.empty()) << number;
    }
}

TEST_F(MIDIInterpreter, DispatchMapsTheValueOntoEveryTableAndChannel) {
    env.link(1, 3);
    env.live->chan[1].mode = 1;
    env.live->chan[2].mode = 0;
    regMIDIassignGL(74, 7, 0.2f, 0.6f, false);
    regMIDIassignCH(74, 26, 0.0f, 1.0f, true);
    regMIDIassignSQ(74, 40, 0.5f, 0.0f, false);
    regMIDIassignMD(0, 74, 721, 0.0f, 1.0f, false);
    regMIDIassignMD(1, 74, 710, 0.0f, 1.0f, false);
    regMIDIassignCT(74, 28642, 0.0f, 1.0f, false);
    regMIDIassignGL(75, 8, 0.0f, 1.0f, false);

    env.cc(2, 74, 127);
    const float v = 1.0f;
    const std::vector<std::pair<int, float>> expected = {
        {7, 0.2f + 0.4f * v},
        {prm::chanIndex(1, prm::chanSendReverb), 1.0f - v},
        {prm::chanIndex(2, prm::chanSendReverb), 1.0f - v},
        {prm::chanIndex(3, prm::chanSendReverb), 1.0f - v},
        {prm::chanIndex(1, prm::seqTriplet), 0.5f - 0.5f * v},
        {prm::chanIndex(2, prm::seqTriplet), 0.5f - 0.5f * v},
        {prm::chanIndex(3, prm::seqTriplet), 0.5f - 0.5f * v},
        // Channel 1, the first of the range, is a drum channel: the drum row decides for all.
        {prm::chanIndex(1, prm::lfoDelayTime), v},
        {prm::chanIndex(2, prm::lfoDelayTime), v},
        {prm::chanIndex(3, prm::lfoDelayTime), v},
        {28642, v},
    };
    ASSERT_EQ(env.automated.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(env.automated[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ(env.automated[i].second, expected[i].second) << i;
    }

    // Without a drum entry for the code the melody row of the first melody channel decides.
    clearMIDIassign();
    regMIDIassignMD(0, 74, 721, 0.0f, 1.0f, false);
    env.automated.clear();
    env.cc(2, 74, 0);
    EXPECT_EQ(env.automated,
              (std::vector<std::pair<int, float>>{{prm::chanIndex(1, prm::filterCutoff), 0.0f},
                                                  {prm::chanIndex(2, prm::filterCutoff), 0.0f},
                                                  {prm::chanIndex(3, prm::filterCutoff), 0.0f}}));
}

TEST_F(MIDIInterpreter, RegistrationKeepsTheCountersEqualToTheTables) {
    regMIDIassignCH(7, 20, 0.0f, 1.0f, false);
    regMIDIassignCH(7, 21, 0.0f, 1.0f, false);
    EXPECT_EQ(learnCount[learnCH][1 + 7].load(), 2);
    // A new code for an entry takes it off the count of its old code.
    regMIDIassignCH(10, 20, 0.0f, 1.0f, false);
    EXPECT_EQ(learnCount[learnCH][1 + 7].load(), 1);
    EXPECT_EQ(learnCount[learnCH][1 + 10].load(), 1);
    regMIDIassignCH(0, 21, 0.0f, 1.0f, false);
    EXPECT_EQ(learnCount[learnCH][1 + 7].load(), 0);
    EXPECT_EQ(learnCount[learnCH][1].load(), 0);
    // The rows count apart.
    regMIDIassignMD(1, 7, 698, 0.0f, 1.0f, false);
    EXPECT_EQ(learnCount[learnMelody][1 + 7].load(), 0);
    EXPECT_EQ(learnCount[learnDrum][1 + 7].load(), 1);
    clearMIDIassign();
    for (int row = 0; row < numLearnTables; ++row)
        for (int k = 0; k < numLearnCounters; ++k)
            EXPECT_EQ(learnCount[row][k].load(), 0);
}

TEST(MIDIAssignDeathTest, RegistrationOutsideATableIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    clearMIDIassign();
    const struct {
        const char* name;
        bool (*reg)();
    } cases[] = {
        {"global 17", [] { return regMIDIassignGL(1, 17, 0, 1, false); }},
        {"global -1", [] { return regMIDIassignGL(1, -1, 0, 1, false); }},
        {"channel 16", [] { return regMIDIassignCH(1, 16, 0, 1, false); }},
        {"channel 37", [] { return regMIDIassignCH(1, 37, 0, 1, false); }},
        {"sequencer 698", [] { return regMIDIassignSQ(1, 698, 0, 1, false); }},
        {"mode 1806", [] { return regMIDIassignMD(0, 1, 1806, 0, 1, false); }},
        {"mode row 2", [] { return regMIDIassignMD(2, 1, 698, 0, 1, false); }},
        {"control 28644", [] { return regMIDIassignCT(1, 28644, 0, 1, false); }},
        {"code 132", [] { return regMIDIassignGL(132, 0, 0, 1, false); }},
        {"code -1", [] { return regMIDIassignGL(-1, 0, 0, 1, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEBUG_DEATH(EXPECT_FALSE(c.reg()), "");
    }
    for (int row = 0; row < numLearnTables; ++row)
        for (int k = 0; k < numLearnCounters; ++k)
            EXPECT_EQ(learnCount[row][k].load(), 0);
}

// ---- Inside the instance -------------------------------------------------------------------------

class MIDIInstance : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        instance = makeInstance(&patchNotingEntry);
        clearMIDIassign();
        takeMIDIassignChanged();
        clearNotedCalls();
        instance->clearNotifications();
    }
    void TearDown() override {
        clearMIDIassign();
        takeMIDIassignChanged();
        EngineTest::TearDown();
    }

    tChanState& chan(int ch) { return engine().stateLive.chan[ch]; }
    // A melody channel that takes every key and velocity.
    void melody(int ch) {
        tChanState& c = chan(ch);
        c.on = true;
        c.mode = 0;
        c.voiceLimit = 8;
        c.melody.keyLow = c.melody.velLow = 0;
        c.melody.keyHigh = c.melody.velHigh = 127;
    }
    void send(int status, int d1, int d2 = 0) {
        char bytes[3] = {static_cast<char>(status), static_cast<char>(d1), static_cast<char>(d2)};
        engine().executeEvent(bytes);
    }
    std::vector<int> voiceCounts() {
        std::vector<int> counts;
        for (int ch = 0; ch < numChannels; ++ch)
            counts.push_back(chan(ch).voiceCount);
        return counts;
    }
    std::vector<int> notified(int first, int last) {
        std::vector<int> found;
        for (const tEditorNote& n : instance->notifications())
            if (n.index >= first && n.index <= last) found.push_back(n.index);
        return found;
    }
    std::vector<std::string> asked() {
        std::vector<std::string> calls;
        for (const tCallNote& note : notedCalls())
            if (note.instance == &engine()) calls.push_back(note.call);
        return calls;
    }
};

// What a message may leave behind on channel 0: its controller state and its voices.
std::vector<float> channelZero(Ondrix& e) {
    const tChanMIDI& m = e.chanMIDI[0];
    std::vector<float> seen = {
        float(m.bankMSB), float(m.bankLSB),    float(m.pitchBend), float(m.modulation), m.midiVolume[1],
        m.midiPan[1],     m.midiExpression[1], float(m.sostenuto), float(m.sustain),    float(m.nrpn),
        float(m.rpn),     float(m.dataEntry),  float(m.polyMode),  float(m.rhythmPart)};
    const tChanState& c = e.stateLive.chan[0];
    seen.push_back(float(c.voiceCount));
    for (int v = 0; v < c.voiceCount; ++v)
        seen.insert(seen.end(), {float(c.poly[v].note), c.poly[v].targetVelGain, float(c.poly[v].flags)});
    return seen;
}

TEST_F(MIDIInstance, HostBytesWithHighBitsActAsTheirLowSevenBits) {
    const std::vector<std::vector<int>> messages = {
        {0x90, 0x3C, 0xFF}, {0xB0, 0xFF, 0x40}, {0xE0, 0xFF, 0xFF}, {0x80, 0x80, 0x80}};
    // An assignment on every code, so that a code outside 0..131 would be looked up too.
    for (int code = 1; code <= midiCodeLast; ++code)
        regMIDIassignCT(code, 28641, 0.0f, 1.0f, false);
    for (const std::vector<int>& m : messages) {
        SCOPED_TRACE(::testing::Message() << std::hex << m[0] << ' ' << m[1] << ' ' << m[2]);
        std::vector<float> after[2];
        for (const bool masked : {false, true}) {
            engine().allSoundOff(-1, false);
            engine().resetMIDIControls(-1, false);
            melody(0);
            send(0x90, 0, 90); // a note that the note-off with key 0 releases
            const int mask = masked ? 0x7F : 0xFF;
            send(m[0], m[1] & mask, m[2] & mask);
            after[masked] = channelZero(engine());
        }
        EXPECT_EQ(after[0], after[1]);
    }
}

TEST_F(MIDIInstance, NumbersOutsideTheirRangesAreLimited) {
    melody(15);
    engine().executeEvent(17, 0xE0, 300, -5);
    EXPECT_EQ(engine().chanMIDI[15].pitchBend, 127);
    engine().executeEvent(17, 0x90, -5, 300);
    ASSERT_EQ(chan(15).voiceCount, 1);
    EXPECT_EQ(chan(15).poly[0].note, 0);
    engine().executeEvent(-3, 0xB0, 7, 300);
    EXPECT_EQ(engine().chanMIDI[0].midiVolume[1], 127.0f);
    engine().executeEvent(nullptr);
}

TEST_F(MIDIInstance, ALinkedLayerPlaysAndLightsEveryChannel) {
    for (int ch : {2, 3, 4})
        melody(ch);
    engine().setParam(prm::chanIndex(3, prm::chanLink), 1.0f);
    engine().setParam(prm::chanIndex(4, prm::chanLink), 1.0f);
    instance->clearNotifications();
    send(0x93, 60, 100);
    EXPECT_EQ(voiceCounts(), (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(notified(evChanLamp, evChanLamp + 15),
              (std::vector<int>{evChanLamp + 2, evChanLamp + 3, evChanLamp + 4}));

    int first = -1, last = -1;
    engine().getLinkedChans(3, &first, nullptr);
    engine().getLinkedChans(3, nullptr, &last);
    engine().getLinkedChans(3, nullptr, nullptr);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);

    // Priority mode sends every channel's messages to the channel being edited, and its layer.
    engine().allSoundOff(-1, false);
    engine().setParam(5, 1.0f);
    engine().prmSetCurChan(3);
    send(0x9F, 60, 100);
    EXPECT_EQ(voiceCounts(), (std::vector<int>{0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// A key and the sustain pedal held down when the routing of the messages changes: the note-off and
// the pedal's release reach another channel than the note-on and the press did, so the channel
// that plays must let go there and then, or its note sounds on and its pedal stays down.
TEST_F(MIDIInstance, ChangingWhereMessagesGoLetsGoOfTheKeysAndPedalsHeldBefore) {
    struct Row {
        const char* name;
        bool priorityBefore;
        int sounding; // the channel the note-on reached
        void (*change)(Ondrix& e);
    };
    engine().stateLive.masterVoiceLimit = 128;
    const Row rows[] = {
        {"priority mode on", false, 2, [](Ondrix& e) { e.setParam(5, 1.0f); }},
        {"priority mode off", true, 1, [](Ondrix& e) { e.setParam(5, 0.0f); }},
        {"another channel edited in priority mode", true, 1, [](Ondrix& e) { e.prmSetCurChan(4); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        engine().allSoundOff(-1, false);
        engine().resetMIDIControls(-1, false);
        for (int ch : {1, 2, 4})
            melody(ch);
        engine().prmSetCurChan(1);
        engine().setParam(5, r.priorityBefore ? 1.0f : 0.0f);
        send(0x92, 60, 100);
        send(0xB2, 64, 127);
        ASSERT_EQ(chan(r.sounding).voiceCount, 1);
        r.change(engine());
        send(0x82, 60, 0);
        send(0xB2, 64, 0);
        const tPoly& v = chan(r.sounding).poly[0];
        EXPECT_TRUE(chan(r.sounding).voiceCount == 0 || !(v.flags & tPoly::keyHeld) ||
                    (v.flags & tPoly::fadeRequest))
            << "the note goes on";
        EXPECT_EQ(engine().chanMIDI[r.sounding].sustain, 0) << "the pedal stays down";
    }
    // Within the layer of the channel edited before, the messages still reach the channel: nothing
    // is let go.
    engine().allSoundOff(-1, false);
    engine().setParam(prm::chanIndex(2, prm::chanLink), 1.0f);
    engine().prmSetCurChan(1);
    send(0x90, 60, 100);
    send(0xB0, 64, 127);
    engine().prmSetCurChan(2);
    EXPECT_EQ(chan(1).poly[0].flags & (tPoly::keyHeld | tPoly::fadeRequest), tPoly::keyHeld);
    EXPECT_EQ(engine().chanMIDI[1].sustain, 1);
    // A note already released, with no pedal down, waits for nothing: its release rings on.
    send(0xB0, 64, 0);
    send(0x80, 60, 0);
    ASSERT_EQ(chan(1).voiceCount, 1);
    engine().prmSetCurChan(4);
    EXPECT_EQ(chan(1).poly[0].flags & (tPoly::fadeRequest | tPoly::fading), 0);
    engine().setParam(5, 0.0f);
}

TEST_F(MIDIInstance, PedalsAndChannelModeMessagesReachTheVoices) {
    instance->host.start();
    melody(2);
    melody(3);
    engine().setParam(prm::chanIndex(3, prm::chanLink), 1.0f);
    send(0x92, 60, 100);
    send(0xB2, 66, 127);
    send(0x92, 62, 100);
    for (int ch : {2, 3}) {
        ASSERT_EQ(chan(ch).voiceCount, 2) << ch;
        EXPECT_EQ(chan(ch).poly[0].sostenutoHeld, 1) << ch;
        EXPECT_EQ(chan(ch).poly[1].sostenutoHeld, 0) << ch;
    }
    send(0xB3, 123, 0);
    for (int ch : {2, 3})
        for (int v = 0; v < 2; ++v)
            EXPECT_NE(chan(ch).poly[v].flags & tPoly::fadeRequest, 0) << ch << v;
    send(0xB3, 120, 0);
    EXPECT_EQ(chan(2).voiceCount + chan(3).voiceCount, 0);
    // Suspend lets both pedals go.
    send(0xB2, 64, 127);
    instance->host.suspend();
    EXPECT_EQ(engine().chanMIDI[2].sustain, 0);
    EXPECT_EQ(engine().chanMIDI[2].sostenuto, 0);
}

TEST_F(MIDIInstance, ProgramChangeFindsTheLoadedCategoryByNumber) {
    const tPatchList savedList = patchList;
    const tBankNumberTable savedSeqn = seqnPatch;
    patchList.numCategories = 3;
    const struct { int number, numPatches; } categories[] = {{0, 128}, {1, 16}, {5, 20}};
    for (int k = 0; k < 3; ++k) {
        patchList.categories[k] = tPatchCategory{};
        patchList.categories[k].number = categories[k].number;
        patchList.categories[k].numPatches = categories[k].numPatches;
    }
    seqnPatch[0] = 0;
    seqnPatch[1] = 1;
    seqnPatch[5] = 2;

    send(0xC9, 16);     // rhythm part: program / 8 of category 1
    send(0xB0, 0, 127); // bank 127: the LSB is the category number
    send(0xB0, 32, 5);
    send(0xC0, 16);
    send(0xC0, 20);    // beyond the category's 20 patches
    send(0xB0, 32, 6); // a category that is not loaded
    send(0xC0, 1);
    EXPECT_EQ(asked(), (std::vector<std::string>{"loadPatch(9,1,2)", "loadPatch(0,2,16)"}));

    patchList = savedList;
    seqnPatch = savedSeqn;
}

TEST_F(MIDIInstance, GeneralMIDIResetRestoresChannelsPatchesAndName) {
    Ondrix& e = engine();
    send(0xB3, 7, 20);
    e.setParam(prm::chanIndex(2, prm::chanVolume), 0.1f);
    e.chanMIDI[0].rhythmPart = 1;
    e.chanMIDI[9].rhythmPart = 0;
    e.GMReset();
    EXPECT_EQ(e.chanMIDI[3].midiVolume[1], 100.0f);
    EXPECT_EQ(e.getParam(prm::chanIndex(2, prm::chanVolume)),
              defaultProgram.paramValue(prm::chanIndex(2, prm::chanVolume)));
    for (int ch = 0; ch < numChannels; ++ch)
        EXPECT_EQ(e.chanMIDI[ch].rhythmPart, ch == 9) << ch;
    std::vector<std::string> patches;
    for (int ch = 0; ch < numChannels; ++ch)
        patches.push_back("loadPatch(" + std::to_string(ch) + "," + (ch == 9 ? "1" : "0") + ",0)");
    EXPECT_EQ(asked(), patches);
    EXPECT_EQ(instance->host.programName(), "GM Default");

    e.setParam(0, 0.3f);
    e.GSReset();
    EXPECT_EQ(e.getParam(0), 0.3f);
}

TEST_F(MIDIInstance, LearningInTheBlockSavesOnlyOutsideIt) {
    int saves = 0;
    automationWriteSeam = [&] { ++saves; };
    instance->host.start();
    MIDIASSIGN_GL[1].state = tMIDIAssign::armed;
    countMIDIassign();
    // A controller reset centres the bend through the interpreter; that teaches nothing.
    instance->host.sendMidi({{0, 0xB0, 121, 0}, {1, 0xB0, 74, 127}});
    instance->host.processReplacing(16);

    EXPECT_EQ(MIDIASSIGN_GL[1].code, 74);
    EXPECT_EQ(engine().getParam(1), 1.0f); // the learning message is dispatched at once
    const std::vector<tEditorNote> notes = instance->notifications();
    EXPECT_NE(std::find(notes.begin(), notes.end(), tEditorNote{evAssignMap, std::bit_cast<uint32_t>(-1.0f)}),
              notes.end());
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(saves, 0);

    // The suspend saves what was learnt, once: "Ondrix.atm" then holds code 74 in global entry 1.
    const std::string mapFile = std::string(engine().getPathUser().c()) + "Ondrix.atm";
    instance->host.suspend();
    instance->host.resume();
    instance->host.suspend();
    automationWriteSeam = nullptr;
    EXPECT_EQ(saves, 1);
    const std::string saved = slurp(mapFile);
    ASSERT_EQ(saved.size(), 35588u);
    const std::size_t globalEntry1 = 44 + 4 + 12;
    EXPECT_EQ(saved[globalEntry1 + 1], 74);
    EXPECT_EQ(saved[globalEntry1 + 2], 0);
}

TEST_F(MIDIInstance, AnAssignmentMadeInOneInstanceDrivesAnother) {
    auto second = makeInstance();
    ASSERT_TRUE(second->built());
    engine().regMIDIassignCH(11, prm::commonFirst + 3, 0.0f, 1.0f, true); // "Chan.Volume", reversed
    engine().regMIDIassignCT(1, 28642, 0.0f, 1.0f, false);
    second->clearNotifications();

    second->engine().executeEvent(4, 0xB0, 11, 127);
    second->engine().executeEvent(4, 0xB0, 1, 127);
    EXPECT_EQ(second->engine().getParam(prm::chanIndex(4, prm::chanVolume)), 0.0f);
    EXPECT_NE(engine().getParam(prm::chanIndex(4, prm::chanVolume)), 0.0f);
    const std::vector<tEditorNote> notes = second->notifications();
    EXPECT_NE(std::find(notes.begin(), notes.end(), tEditorNote{28642, std::bit_cast<uint32_t>(1.0f)}),
              notes.end());
}

} // namespace
