// The audio block as a host drives it: events at their offsets, sub-blocks, the channels handed to
// their renderers, the master gain and the slews, the output pairs, the send buses, the meters
// and lamps sent to the editor, and the floating-point mode of the block.
#include "effects/CSFX.h"
#include "instrument/files/config.h"
#include "instrument/render/denormalGuard.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"
#include "platform/vst24/VstEventList.h"
#include "tests/support/engineCallRecorder.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using tKind = tEngineCall::tKind;
using tMidi = InProcessHost::MidiMessage;

// The rate SetUp starts the host at; the meter falls, the LFO and level values and the own-tempo
// clock checked below are worked out from it.
constexpr float kRate = 48000.0f;

// The shell's time signature inside a running block. The shell never hands the block a numerator
// below 1; the block must stand one all the same.
struct tShellTime : Ondrix {
    // Taking the member's address through the derived type and applying it to an Ondrix reference
    // lets a test read and write timeSigNum of any Ondrix it holds. The reference stays valid only
    // as long as that instance.
    static int32_t& sigNum(Ondrix& instance) { return instance.*(&tShellTime::timeSigNum); }
};

// A send effect that passes its bus through and counts its calls; with `fill` set it writes that
// value into the bus instead.
struct tProbeSFX : CSFX {
    // Counted on every process call, whether or not the slot is on; tests reset it by hand before
    // the block they measure.
    int calls = 0;
    int silentCalls = 0; // calls whose input was all zero
    // Unset, the probe leaves both sides untouched, so the bus passes through; set, it overwrites
    // both sides after counting, which shows which of its passes reaches the output.
    std::optional<float> fill;
    void process(float* left, float* right, int count) override {
        ++calls;
        // The silence check runs before any fill, so it sees the input the engine handed in, not
        // what the probe wrote on an earlier pass.
        if (std::all_of(left, left + count, [](float x) { return x == 0.0f; }) &&
            std::all_of(right, right + count, [](float x) { return x == 0.0f; }))
            ++silentCalls;
        if (fill) {
            std::fill_n(left, count, *fill);
            std::fill_n(right, count, *fill);
        }
    }
};

// The engine's vendor commands: forced mix-down on with 0, detection on from 0.5.
constexpr int32_t hostCommands = vstFourCC('h', 'o', 's', 't');
// Both commands go out as effVendorSpecific with hostCommands as the index and the setting in the
// float argument; the tests send 0 or 1 every time, so each case sets the mode itself instead of
// inheriting the previous one.
constexpr int32_t forcedMixDownCommand = vstFourCC('b', 'M', 't', 'O');
constexpr int32_t detectCommand = vstFourCC('D', 't', 'c', 't');

// A looped wave for voices a test sets up by hand: the fixture loads no banks, and the melody
// renderer removes at once a voice that has nothing to play.
int16_t loopFrames[4 + 3] = {0, 0, 1000, 0, -1000, 0, 1000};
// Every voice that giveSound touches points at this one global record, so it outlives every voice
// the tests start.
tSample loopSample{44100, 1, 4, loopFrames, 60, 0, 0, 0};

// Points the first oscillator of each voice at the looped wave, with a base increment of 0.01 and
// an increment of 1. The loop stops at maxChanVoices, so a voiceCount set past the records never
// writes beyond poly.
void giveSound(tChanState& c) {
    for (int v = 0; v < std::min(c.voiceCount, maxChanVoices); ++v) {
        c.poly[v].sample[0] = &loopSample;
        c.poly[v].baseIncrement[0] = 0.01f;
        c.poly[v].increment[0] = 1.0f;
    }
}

class BlockLoop : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Started at kRate with 512 as the block size; no block run here is longer.
        host().start(kRate, 512);
        // Past the start-up, whose first sample starts every smoothed value at its live one: the
        // tests set both copies as they need them.
        host().processReplacing(1);
        // Every channel and send slot off, so each test turns on only what it checks, and the
        // recorded renderer calls come only from those channels.
        for (tChanState& chan : engine().stateLive.chan)
            chan.on = false;
        for (tSFX& slot : engine().stateLive.sfx)
            slot.on = false;
        // The start-up sample's records and notifications are dropped, so each test sees only its
        // own blocks.
        calls.calls.clear();
        instance->clearNotifications();
    }
    // config is not part of the instance, so a mix-down set by one test would reach later tests;
    // it is reset under syncConfig, the lock every write to it here takes.
    void TearDown() override {
        {
            kavoSyncScope hold(syncConfig);
            config.mixDown = 0;
        }
        EngineTest::TearDown();
    }

    InProcessHost& host() { return instance->host; }
    tChanState& chan(int ch) { return engine().stateLive.chan[ch]; }
    // Mode 0 renders as melody and 1 as drum, bus 0 feeds outputs 1/2 and bus 1 outputs 3/4, as
    // the recorded calls and output checks below show. Turning a channel on here is what puts it
    // in the block, since SetUp switched all of them off.
    void play(int ch, int mode = 0, int bus = 0) {
        chan(ch).on = true;
        chan(ch).mode = mode;
        chan(ch).outputBus = bus;
    }
    // Both copies, so that the gain is steady from the first sample.
    void setMasterVolume(float volume) {
        engine().stateLive.masterVolume = volume;
        engine().stateCurrent.masterVolume = volume;
    }
    // Replaces send slot k's effect with a probe that the slot owns.
    tProbeSFX& probeSend(int k) {
        tSFX& slot = engine().stateLive.sfx[k];
        // The slot owns its effect, so the old one is deleted before the probe takes its place;
        // the probe is destroyed with the instance, and the returned reference must not be used
        // past that.
        delete slot.effect;
        auto* probe = new tProbeSFX;
        slot.effect = probe;
        return *probe;
    }
    void runBlock(int32_t frames, const std::vector<tMidi>& events = {}) {
        // Queued events reach the block that follows, so they are sent before processReplacing.
        if (!events.empty()) host().sendMidi(events);
        host().processReplacing(frames);
    }
    // The value of the last notification with this index; NaN when there was none.
    float lastNotified(int index) const {
        // NaN compares unequal to everything, so a check expecting any value fails when the index
        // was never notified; later notes overwrite earlier ones, so the last one since the last
        // clear wins.
        float value = NAN;
        for (const tEditorNote& note : instance->notifications())
            if (note.index == index) value = note.asFloat();
        return value;
    }

    // Records the calls the block makes into the engine; texts() filters them by kind, and the
    // onRender and onSeq hooks let a test write into the buses or read the instance while a
    // sub-block runs.
    tEngineCallRecorder calls;
};

// ---- Events and sub-blocks --------------------------------------------------------------------------

TEST_F(BlockLoop, SplitsTheBlockAtEventOffsets) {
    // The recorder prints a MIDI call as its bytes in hex: 3C is key 60 and 64 velocity 100, 3E
    // key 62 and 50 velocity 80, matching noteA and noteB.
    const std::string a = "midi(90 3C 64)", b = "midi(90 3E 50)";
    const tMidi noteA{0, 0x90, 60, 100}, noteB{0, 0x90, 62, 80};
    // Copies the message with its offset replaced, so each case can place the same two notes
    // anywhere.
    const auto at = [](int32_t delta, tMidi message) {
        message.delta = delta;
        return message;
    };
    // Sub-blocks are at most 16 samples, so 40 runs as 16, 16 and 8. An event at 5 cuts the first
    // to 5 and the rest restart at full length from there (5+16+16+3). Events at or past the end
    // run after the last sub-block; an offset behind the position or below zero runs at the
    // current position; events sharing an offset keep the host's order.
    const struct {
        const char* what;
        int32_t frames;
        std::vector<tMidi> events;
        std::vector<std::string> expected;
    } cases[] = {
        {"no events", 40, {}, {"seq(0,16)", "seq(0,16)", "seq(0,8)"}},
        {"an event at 5", 40, {at(5, noteA)}, {"seq(0,5)", a, "seq(0,16)", "seq(0,16)", "seq(0,3)"}},
        {"events at and past the end",
         40,
         {at(40, noteA), at(1000, noteB)},
         {"seq(0,16)", "seq(0,16)", "seq(0,8)", a, b}},
        {"an event behind the position",
         40,
         {at(20, noteA), at(3, noteB)},
         {"seq(0,16)", "seq(0,4)", a, b, "seq(0,16)", "seq(0,4)"}},
        {"a negative offset", 20, {at(-5, noteA)}, {a, "seq(0,16)", "seq(0,4)"}},
        {"events at one offset",
         40,
         {at(8, noteB), at(8, noteA)},
         {"seq(0,8)", b, a, "seq(0,16)", "seq(0,16)"}},
    };
    play(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.calls.clear();
        runBlock(c.frames, c.events);
        // Only sequencer and MIDI records are compared, so renderer calls in the same block do not
        // enter the expected lists.
        EXPECT_EQ(calls.texts({tKind::seq, tKind::midi}), c.expected);
    }
}

// Channels are switched on in the order 9, 0, 5, yet the block runs them by index, and within each
// sub-block every channel gets its sequencer step just before its renderer, whichever bus it
// feeds.
TEST_F(BlockLoop, HandsEachChannelThatIsOnToItsRendererInChannelOrder) {
    play(9, 1);
    play(0);
    play(5, 0, 1);
    runBlock(20);
    const std::vector<std::string> subBlock16 = {"seq(0,16)",    "melody(0,16)", "seq(5,16)",
                                                 "melody(5,16)", "seq(9,16)",    "drum(9,16)"};
    std::vector<std::string> expected = subBlock16;
    // Keeps each text up to and including its comma and appends "4)", so "seq(0,16)" becomes
    // "seq(0,4)" for the 4-sample sub-block that ends the 20.
    for (const std::string& text : subBlock16)
        expected.push_back(text.substr(0, text.find(',') + 1) + "4)");
    EXPECT_EQ(calls.texts({tKind::seq, tKind::melody, tKind::drum}), expected);
}

// The bank select and program change at offset 10 run at the block's start, ahead of the control
// change at that offset; the sysex at 12 runs after the 2-sample sub-block that reaches it.
TEST_F(BlockLoop, LeavesTheHostsEventListAsItWasAndPassesSystemExclusive) {
    play(0);
    const uint8_t volume[] = {0xB0, 7, 100}, bank[] = {0xB0, 0, 1}, program[] = {0xC0, 5};
    const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    VstEventList list;
    list.addMidi(10, volume, 3);
    list.addMidi(10, bank, 3);
    list.addMidi(10, program, 2);
    list.addSysex(12, sysex, sizeof sysex);
    VstEvents* events = list.list();
    // Every byte the host owns: the list's head and pointers, each event, the message's bytes.
    const auto hostBytes = [&] {
        std::vector<uint8_t> bytes;
        const auto add = [&](const void* data, std::size_t size) {
            const auto* b = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), b, b + size);
        };
        add(events,
            offsetof(VstEvents, events) + sizeof(VstEvent*) * static_cast<std::size_t>(events->numEvents));
        for (int32_t k = 0; k < events->numEvents; ++k)
            add(events->events[k],
                events->events[k]->type == kVstSysExType ? sizeof(VstMidiSysexEvent) : sizeof(VstMidiEvent));
        add(sysex, sizeof sysex);
        return bytes;
    };
    const std::vector<uint8_t> before = hostBytes();

    // The list goes in through the dispatcher as a host hands it over, and one 40-sample block
    // then runs it.
    host().dispatch(effProcessEvents, 0, 0, events);
    host().processReplacing(40);

    EXPECT_EQ(hostBytes(), before);
    // The 40 samples split as 10 up to the control change, 2 up to the sysex, then 16 and 12.
    std::vector<std::string> expected = {"midi(B0 00 01)", "midi(C0 05 00)", "seq(0,10)",
                                         "midi(B0 07 64)", "seq(0,2)",       "sysEx(F0 7E 7F 09 01 F7)"};
    // The General MIDI reset centres the bend of every channel through the interpreter.
    for (const char* ch : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F"})
        expected.push_back(std::string("midi(E") + ch + " 00 40)");
    expected.insert(expected.end(), {"seq(0,16)", "seq(0,12)"});
    // The reset also loads patch 0 of the first category into every channel, which may switch
    // other channels on; only channel 0's sequencer is followed here.
    std::vector<std::string> seen = calls.texts({tKind::seq, tKind::midi, tKind::sysEx});
    // Drops sequencer records of channels other than 0 and keeps the MIDI and sysex records of
    // every channel.
    std::erase_if(seen, [](const std::string& text) {
        return text.starts_with("seq(") && !text.starts_with("seq(0,");
    });
    EXPECT_EQ(seen, expected);
}

TEST_F(BlockLoop, PullsBankAndProgramForwardToAControlChangeAtTheirOffset) {
    // With a control change at the same offset and channel, the bank selects and the program
    // change run at the block's start. Another channel's bank and program stay after the control
    // change; a program change one sample later keeps its place and gets a 1-sample sub-block; and
    // only the first program change is pulled forward, the bank select and program change after it
    // running in place.
    const struct {
        const char* what;
        std::vector<tMidi> events;
        std::vector<std::string> expected;
    } cases[] = {
        {"the same channel",
         {{10, 0xB0, 7, 100}, {10, 0xB0, 0, 1}, {10, 0xB0, 32, 2}, {10, 0xC0, 5, 0}},
         {"midi(B0 00 01)", "midi(B0 20 02)", "midi(C0 05 00)", "seq(0,10)", "midi(B0 07 64)", "seq(0,16)",
          "seq(0,14)"}},
        {"another channel",
         {{10, 0xB0, 7, 100}, {10, 0xB1, 0, 1}, {10, 0xC1, 5, 0}},
         {"seq(0,10)", "midi(B0 07 64)", "midi(B1 00 01)", "midi(C1 05 00)", "seq(0,16)", "seq(0,14)"}},
        {"another offset",
         {{10, 0xB0, 7, 100}, {11, 0xC0, 5, 0}},
         {"seq(0,10)", "midi(B0 07 64)", "seq(0,1)", "midi(C0 05 00)", "seq(0,16)", "seq(0,13)"}},
        {"only up to the first program change",
         {{10, 0xB0, 7, 100}, {10, 0xC0, 5, 0}, {10, 0xB0, 0, 3}, {10, 0xC0, 6, 0}},
         {"midi(C0 05 00)", "seq(0,10)", "midi(B0 07 64)", "midi(B0 00 03)", "midi(C0 06 00)", "seq(0,16)",
          "seq(0,14)"}},
    };
    play(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls.calls.clear();
        runBlock(40, c.events);
        EXPECT_EQ(calls.texts({tKind::seq, tKind::midi}), c.expected);
    }
}

// The list runs eight events past maxMarkedEvents, and every event must still run exactly once.
TEST_F(BlockLoop, RunsEveryEventOnceInAListLongerThanItsMarks) {
    play(0);
    const int32_t capacity = Ondrix::maxMarkedEvents;
    // Notes up to just before the capacity, then control changes, bank selects and program
    // changes across it, all at one offset; every message is told apart by its bytes.
    std::vector<tMidi> events;
    for (int32_t k = 0; k < capacity + 8; ++k) {
        // k is split into two 7-bit data bytes, so each note carries its own index: k = 130 gives
        // data 2 and 1.
        const auto low = static_cast<uint8_t>(k & 0x7F), high = static_cast<uint8_t>((k >> 7) & 0x7F);
        if (k < capacity - 4) {
            events.push_back({0, 0x90, low, high});
            continue;
        }
        // From four before the capacity on, the kinds rotate with k, all with k's low seven bits
        // as value; twelve consecutive k give twelve different values, so no two messages print
        // alike.
        const uint8_t kinds[3][2] = {{0xB0, 7}, {0xB0, 0}, {0xC0, low}};
        const auto& kind = kinds[k % 3];
        events.push_back({0, kind[0], kind[1], low});
    }
    runBlock(16, events);

    std::vector<std::string> expected;
    for (const tMidi& e : events) {
        // Each expected text comes from the recorder's own printer, so formats match by
        // construction.
        tEngineCall call;
        call.kind = tKind::midi;
        call.bytes = {e.status, e.data1, e.data2};
        expected.push_back(call.text());
    }
    std::vector<std::string> executed = calls.texts({tKind::midi});
    // Order is not compared, only the sorted lists, so a doubled or dropped event still fails.
    ASSERT_EQ(executed.size(), expected.size());
    std::sort(executed.begin(), executed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(executed, expected);
}

TEST_F(BlockLoop, RemovesFinishedVoicesFromTheLastDown) {
    play(0);
    tChanState& c = chan(0);
    // Limits raised so none of the four notes is refused or stolen.
    c.voiceLimit = 16;
    c.melody.keyLow = c.melody.velLow = 0;
    c.melody.keyHigh = c.melody.velHigh = 127;
    engine().stateLive.masterVoiceLimit = 1024;
    for (int key = 60; key < 64; ++key)
        engine().noteOn(0, 0, key, 100, false, false, 0, -1);
    ASSERT_EQ(c.voiceCount, 4);
    const struct {
        int32_t state;
        double position;
    } voices[] = {{5, 0.0}, {5, 0.5}, {3, 0.0}, {5, -1.0}};
    for (int v = 0; v < 4; ++v) {
        c.poly[v].ampEnv.state = voices[v].state;
        c.poly[v].ampEnv.position = voices[v].position;
        c.poly[v].ampEnv.level = 0.5f; // a sustain at level 0 would end at once
    }
    giveSound(c);
    // The slowest release, so that the renderer leaves record 1 short of its end in this block.
    engine().stateCurrent.chan[0].melody.ampEnv.release = 1.0f;
    // One 16-sample block, long enough for records 0 and 3 to finish.
    runBlock(16);
    // Records 3 and 0 are done. Deleting record 0 first would have moved record 3 out of reach.
    ASSERT_EQ(c.voiceCount, 2);
    // The survivors keep their order: record 1 (key 61) moves down to 0 and record 2 (key 62) to
    // 1.
    EXPECT_EQ(c.poly[0].note, 61);
    EXPECT_EQ(c.poly[1].note, 62);

    // A count beyond the channel's voices reads no record past them. (A full channel whose voices
    // all play: the renderer that would fade voices over a limit is not there to do it.)
    engine().allSoundOff(0, true);
    c.voiceLimit = maxChanVoices;
    for (int key = 0; key < maxChanVoices; ++key)
        engine().noteOn(0, 0, key, 100, false, false, 0, -1);
    ASSERT_EQ(c.voiceCount, maxChanVoices);
    giveSound(c);
    // A count far past the records checks that the removal pass reads at most maxChanVoices of
    // them.
    c.voiceCount = 100000;
    // Only the last record finishes in this block.
    c.poly[maxChanVoices - 1].ampEnv.state = 5;
    c.poly[maxChanVoices - 1].ampEnv.position = 0.0;
    runBlock(16);
    EXPECT_EQ(c.voiceCount, maxChanVoices - 1);
    // Keys equal indices here, so the record just below the removed one still holds its own key.
    EXPECT_EQ(c.poly[maxChanVoices - 2].note, maxChanVoices - 2);
}

// ---- Gain, slews and outputs ------------------------------------------------------------------------

TEST_F(BlockLoop, RampsTheMasterGainLinearlyAcrossEachSubBlock) {
    // Each render adds 1.0 to the left main bus, so output 1 shows the gain. The gain is twice the
    // square of the smoothed volume, which moves at most 0.0003 per sample toward its target:
    // rising from 0.5 over 16 samples moves 0.0048 to 0.5048, so the gain ramps from 0.5 to about
    // 0.5096. A target 0.001 away is reached exactly and not passed.
    const struct {
        const char* what;
        float current, live;
        int frames;
    } cases[] = {
        {"rising from silence", 0.0f, 1.0f, 16},
        {"rising", 0.5f, 1.0f, 16},
        {"falling in a short sub-block", 0.5f, 0.2f, 5},
        {"target within one step", 0.5f, 0.501f, 16},
        {"steady at 0.5", 0.5f, 0.5f, 16},
        {"steady at 1.0", 1.0f, 1.0f, 16},
    };
    play(0);
    calls.onRender = [](int, float** bus, int count, float**, float**) {
        for (int i = 0; i < count; ++i)
            bus[0][i] += 1.0f;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine().stateCurrent.masterVolume = c.current;
        engine().stateLive.masterVolume = c.live;
        runBlock(c.frames);
        const float step = 0.0003f * static_cast<float>(c.frames);
        const float reached =
            c.live > c.current ? std::min(c.current + step, c.live) : std::max(c.current - step, c.live);
        const float g0 = 2.0f * c.current * c.current, g1 = 2.0f * reached * reached;
        for (int i = 0; i < c.frames; ++i)
            EXPECT_NEAR(host().output(0)[i], g0 + (g1 - g0) * static_cast<float>(i + 1) / c.frames, 1e-6f)
                << i;
        EXPECT_EQ(host().output(0)[c.frames - 1], g1);
        EXPECT_EQ(engine().stateCurrent.masterVolume, reached);
    }
}

TEST_F(BlockLoop, SettlesOnTwiceTheSquareOfTheMasterVolume) {
    play(0);
    calls.onRender = [](int, float** bus, int count, float**, float**) {
        for (int i = 0; i < count; ++i)
            bus[0][i] += 1.0f;
    };
    const struct { float volume, gain; } cases[] = {{0.5f, 0.5f}, {1.0f, 2.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        // Eight blocks of 512 give 4096 samples, 1.23 of travel at 0.0003 each. Gains: 0.5 gives 2
        // × 0.25 = 0.5, 1.0 gives 2, 0 gives 0.
        engine().setParam(0, c.volume); // "Master.Volume"
        // Long enough for the slew to cross the whole range.
        for (int k = 0; k < 8; ++k)
            runBlock(512);
        EXPECT_EQ(host().output(0)[511], c.gain);
    }
}

TEST_F(BlockLoop, SlewsChannelValuesTowardTheirTargetsWithoutOvershoot) {
    using tField = std::function<float&(Ondrix&, int ch, int copy)>; // copy 0 current, 1 target
    // Each field is reached through a function returning a reference, so one loop can set the
    // current and target copies and read the current one back; the MIDI values sit in a
    // two-element array per channel, index 0 current and 1 target.
    const auto chanField = [](float tChanState::*member) {
        return tField([member](Ondrix& e, int ch, int copy) -> float& {
            return (copy == 0 ? e.stateCurrent : e.stateLive).chan[ch].*member;
        });
    };
    const auto midiField = [](float(tChanMIDI::*member)[2]) {
        return tField(
            [member](Ondrix& e, int ch, int copy) -> float& { return (e.chanMIDI[ch].*member)[copy]; });
    };
    const struct {
        const char* name;
        tField field;
        float scale; // full range
    } fields[] = {
        {"volume", chanField(&tChanState::volume), 1.0f},
        {"pan", chanField(&tChanState::pan), 1.0f},
        {"chorus send", chanField(&tChanState::sendChorus), 1.0f},
        {"reverb send", chanField(&tChanState::sendReverb), 1.0f},
        {"MIDI volume", midiField(&tChanMIDI::midiVolume), 127.0f},
        {"MIDI pan", midiField(&tChanMIDI::midiPan), 127.0f},
        {"MIDI expression", midiField(&tChanMIDI::midiExpression), 127.0f},
    };
    // 40 samples are sub-blocks of 16, 16 and 8: at most 0.012 of the full range.
    const struct {
        float from, to, expected;
    } moves[] = {{0.0f, 1.0f, 0.012f}, {1.0f, 0.0f, 0.988f}, {0.0f, 0.005f, 0.005f}, {0.3f, 0.3f, 0.3f}};
    play(0); // channel 1 stays off and keeps its values
    for (const auto& f : fields)
        for (const auto& move : moves) {
            SCOPED_TRACE(std::string(f.name) + " from " + std::to_string(move.from) + " to " +
                         std::to_string(move.to));
            for (int ch : {0, 1}) {
                f.field(engine(), ch, 0) = move.from * f.scale;
                f.field(engine(), ch, 1) = move.to * f.scale;
            }
            runBlock(40);
            EXPECT_NEAR(f.field(engine(), 0, 0), move.expected * f.scale, 1e-6f * f.scale);
            // Channel 1 is off, so its current copy keeps the start value though its target
            // differs: only channels that are on are slewed.
            EXPECT_EQ(f.field(engine(), 1, 0), move.from * f.scale);
        }
}

// Channel 0 puts 0.25 on the main bus and channel 1 0.125 on the sub bus, both sides, at gain 0.5.
// Separate pairs give 0.125 and 0.0625; a mix-down sums both onto the main pair, (0.25 + 0.125) ×
// 0.5 = 0.1875, and leaves the sub pair at zero when replacing and at the host's 1.0 when adding.
TEST_F(BlockLoop, FillsTheOutputPairsWithAndWithoutMixDown) {
    enum tMix { none, configured, forced };
    const struct {
        const char* what;
        tMix mix;
        bool replacing;
        bool subConnected;
        float main, sub; // expected outputs 1/2 and 3/4; the host's buffers held 1.0
    } cases[] = {
        {"separate pairs", none, true, true, 0.125f, 0.0625f},
        {"separate pairs, adding", none, false, true, 1.125f, 1.0625f},
        {"configured mix-down", configured, true, true, 0.1875f, 0.0f},
        {"forced mix-down", forced, true, true, 0.1875f, 0.0f},
        // A host may answer "not connected" and still read the buffers.
        {"mix-down, sub pair not connected", forced, true, false, 0.1875f, 0.0f},
        {"configured mix-down, adding", configured, false, true, 1.1875f, 1.0f},
        {"forced mix-down, adding", forced, false, true, 1.1875f, 1.0f},
    };
    play(0);
    play(1, 0, 1);
    setMasterVolume(0.5f); // gain 0.5
    calls.onRender = [](int chan, float** bus, int count, float**, float**) {
        for (int i = 0; i < count; ++i) {
            bus[0][i] += chan == 0 ? 0.25f : 0.125f;
            bus[1][i] += chan == 0 ? 0.25f : 0.125f;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            kavoSyncScope hold(syncConfig);
            config.mixDown = c.mix == configured ? 1 : 0;
        }
        host().dispatch(effVendorSpecific, hostCommands, forcedMixDownCommand, nullptr,
                        c.mix == forced ? 0.0f : 1.0f);
        // The sub pair's connection changes per case, yet the expected outputs do not depend on
        // it.
        host().setOutputConnected(2, c.subConnected);
        host().setOutputConnected(3, c.subConnected);
        // Every output starts at 1.0, so adding cases show what is added and replacing cases what
        // is overwritten.
        host().fillOutputs(1.0f, 20);
        // Cleared so the pin-connection count below covers only this block.
        host().clearRecord();
        if (c.replacing)
            host().processReplacing(20);
        else
            host().process(20);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(host().output(0)[i], c.main) << i;
            EXPECT_EQ(host().output(1)[i], c.main) << i;
            EXPECT_EQ(host().output(2)[i], c.sub) << i;
            EXPECT_EQ(host().output(3)[i], c.sub) << i;
        }
        // The block never asks the host: some answer slowly, and the answer changes nothing.
        EXPECT_EQ(host().calls(audioMasterPinConnected), 0);
    }
}

// Each render adds 0.5 to its bus, 0.25 to the chorus bus and 0.125 to the reverb bus when handed
// them; the probes pass buses through, so at gain 0.5 the main pair gets 0.25, plus 0.125 with
// chorus and 0.0625 with reverb. The sub pair holds 0.25 in every case, since its channel gets no
// send buses.
TEST_F(BlockLoop, ASendReachesTheMainPairOnlyWhileItsSlotIsOn) {
    play(0);
    play(1, 1, 1); // a drum channel on the sub pair
    setMasterVolume(0.5f);
    probeSend(0);
    probeSend(1);
    calls.onRender = [](int, float** bus, int count, float** chorus, float** reverb) {
        for (int i = 0; i < count; ++i)
            for (int side = 0; side < 2; ++side) {
                bus[side][i] += 0.5f;
                if (chorus) chorus[side][i] += 0.25f;
                if (reverb) reverb[side][i] += 0.125f;
            }
    };
    const struct {
        bool chorusOn, reverbOn;
        float main;
    } cases[] = {{false, false, 0.25f}, {true, false, 0.375f}, {false, true, 0.3125f}, {true, true, 0.4375f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("chorus ") + (c.chorusOn ? "on" : "off") + ", reverb " +
                     (c.reverbOn ? "on" : "off"));
        engine().stateLive.sfx[0].on = c.chorusOn;
        engine().stateLive.sfx[1].on = c.reverbOn;
        calls.calls.clear();
        runBlock(16);
        EXPECT_EQ(host().output(0)[15], c.main);
        EXPECT_EQ(host().output(2)[15], 0.25f);

        // Each channel records its sequencer call before its renderer, so records 1 and 3 are the
        // two renderer calls.
        ASSERT_EQ(calls.calls.size(), 4u);
        const tEngineCall& main = calls.calls[1];
        const tEngineCall& sub = calls.calls[3];
        EXPECT_EQ(main.text(), "melody(0,16)");
        EXPECT_EQ(sub.text(), "drum(1,16)");
        // A renderer on the main pair gets a send bus only while that slot is on, and null
        // otherwise.
        EXPECT_EQ(main.chorus[0] != nullptr, c.chorusOn);
        EXPECT_EQ(main.reverb[0] != nullptr, c.reverbOn);
        EXPECT_EQ(sub.chorus[0], nullptr);
        EXPECT_EQ(sub.reverb[0], nullptr);
        EXPECT_NE(sub.bus[0], main.bus[0]);
    }
}

// 32 samples are two sub-blocks, so the chorus makes two real passes. With detection the counts
// allow five more calls per sub-block for each send, the reverb too though its slot is off, all on
// zeroed buses. Every pass fills 1.0, yet output 1 holds one chorus pass times gain 0.5.
TEST_F(BlockLoop, DetectModeRunsEachSendFiveMoreTimesOnSilenceAndDiscardsIt) {
    play(0);
    setMasterVolume(0.5f);
    tProbeSFX& chorus = probeSend(0);
    tProbeSFX& reverb = probeSend(1);
    chorus.fill = 1.0f;
    reverb.fill = 1.0f;
    engine().stateLive.sfx[0].on = true; // the reverb slot stays off
    for (const bool detect : {false, true}) {
        SCOPED_TRACE(detect ? "detecting" : "not detecting");
        // Value 1 turns detection on and 0 off, so each pass sets the mode itself.
        host().dispatch(effVendorSpecific, hostCommands, detectCommand, nullptr, detect ? 1.0f : 0.0f);
        chorus.calls = chorus.silentCalls = reverb.calls = reverb.silentCalls = 0;
        runBlock(32);
        const int extra = detect ? 5 : 0;
        EXPECT_EQ(chorus.calls, 2 * (1 + extra));
        EXPECT_EQ(chorus.silentCalls, 2 * extra);
        EXPECT_EQ(reverb.calls, 2 * extra);
        EXPECT_EQ(reverb.silentCalls, 2 * extra);
        // Only the chorus's real pass reaches the output.
        EXPECT_EQ(host().output(0)[31], 0.5f);
    }
}

// ---- Meters, lamps and the song position ---------------------------------------------------------

TEST_F(BlockLoop, APeakAboveFullScaleSetsTheClipFlagAtTheNextBlockUntilReset) {
    // At gain 2 a peak of 0.75 reads 1.5 on the left meter at once, but the clip flag follows only
    // in the next block; the right side got nothing and stays unflagged. A reset sets the meter
    // back to 1.0 and clears the flag, and a level of exactly 1.0 raises none.
    play(0);
    setMasterVolume(1.0f); // gain 2
    float peak = 0.75f;
    calls.onRender = [&](int, float** bus, int count, float**, float**) {
        for (int i = 0; i < count; ++i)
            bus[0][i] += peak;
    };
    runBlock(16);
    EXPECT_FLOAT_EQ(engine().masterLevel[0], 1.5f);
    EXPECT_FALSE(engine().masterClip[0]);
    EXPECT_EQ(lastNotified(evMasterClip), 0.0f);

    peak = 0.0f;
    runBlock(16);
    EXPECT_TRUE(engine().masterClip[0]);
    EXPECT_FALSE(engine().masterClip[1]);
    EXPECT_EQ(lastNotified(evMasterClip), 1.0f);
    EXPECT_EQ(lastNotified(evMasterClip + 1), 0.0f);
    // The flag stays while the meter falls.
    for (int k = 0; k < 20; ++k)
        runBlock(512);
    EXPECT_LT(engine().masterLevel[0], 1.0f);
    EXPECT_EQ(lastNotified(evMasterClip), 1.0f);

    engine().resetMasterLevels();
    EXPECT_FALSE(engine().masterClip[0]);
    EXPECT_EQ(engine().masterLevel[0], 1.0f);
    // Full scale itself is no clip.
    runBlock(16);
    EXPECT_FALSE(engine().masterClip[0]);
    EXPECT_EQ(lastNotified(evMasterClip), 0.0f);
}

// A block's fall is the level times 20 times the block's length in seconds: 0.5 over 480 samples,
// 0.01 s, loses 0.1 and ends at 0.4. The tiny levels bracket the floor: 2e-6 falls to about
// 1.987e-6 and is kept, while 1.003e-6 falls to about 0.996e-6 and is set to zero.
TEST_F(BlockLoop, MetersFallByTwentyTimesTheirLevelPerSecondDownToTheFloor) {
    const struct {
        float level;
        int32_t frames;
        float expected;
    } cases[] = {
        {0.5f, 480, 0.4f},
        {0.5f, 4800, 0.0f}, // a fall past zero ends at zero
        {2e-6f, 16, 2e-6f * (1.0f - 20.0f * 16.0f / 48000.0f)},
        {1.003e-6f, 16, 0.0f},
        {0.0f, 16, 0.0f},
    };
    setMasterVolume(0.0f); // the block itself raises no meter
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        for (float& level : engine().masterLevel)
            level = c.level;
        // Channel 3 is off, and its meter still falls as the master meters do.
        engine().chanLevel[3] = c.level;
        runBlock(c.frames);
        for (float level : engine().masterLevel)
            EXPECT_FLOAT_EQ(level, c.expected);
        EXPECT_FLOAT_EQ(engine().chanLevel[3], c.expected);
    }
}

// Master notes go out per output pair, two levels then that pair's clip flag; then each channel's
// level, followed by its two LFO outputs only for melody channels, channel 2 being a drum channel
// here; the beat lamp comes last.
TEST_F(BlockLoop, NotifiesLevelsClipFlagsAndLfosOfMelodyChannels) {
    Ondrix& e = engine();
    const float levels[4] = {0.25f, 0.16f, 0.09f, 0.04f};
    std::copy_n(levels, 4, e.masterLevel);
    e.masterClip[0] = false;
    e.masterClip[1] = true;
    for (int ch = 0; ch < numChannels; ++ch) {
        e.chanLevel[ch] = ch == 3 ? 0.36f : 0.0f;
        e.stateLive.chan[ch].mode = ch == 2 ? 1 : 0;
        e.stateLive.chan[ch].lfoOut[0] = e.stateLive.chan[ch].lfoOut[1] = 0.0f;
    }
    e.stateLive.chan[0].lfoOut[0] = -1.0f;
    e.stateLive.chan[0].lfoOut[1] = 0.5f;
    e.stateLive.chan[1].lfoOut[0] = 3.0f;
    e.stateLive.chan[1].lfoOut[1] = -3.0f;
    e.stateLive.chan[2].lfoOut[0] = 0.5f;

    // One sample, so every meter falls by a single sample's share before it is sent.
    runBlock(1);
    const float kept = 1.0f - 20.0f / kRate; // the meters' fall over one sample

    std::vector<int> order;
    for (const tEditorNote& note : instance->notifications())
        order.push_back(note.index);
    std::vector<int> expected = {evMasterLevel,     evMasterLevel + 1, evMasterClip,
                                 evMasterLevel + 2, evMasterLevel + 3, evMasterClip + 1};
    for (int ch = 0; ch < numChannels; ++ch) {
        expected.push_back(evChanLevel + ch);
        if (ch != 2) {
            expected.push_back(evChanLFO + 2 * ch);
            expected.push_back(evChanLFO + 2 * ch + 1);
        }
    }
    expected.push_back(evBeatLamp);
    EXPECT_EQ(order, expected);

    // Levels go out as the square root of the fallen level, and LFO outputs as (x + 1) / 2 held to
    // 0..1: -1 gives 0, 0.5 gives 0.75, 3 and -3 give 1 and 0. evChanLFO + 6 is channel 3's first
    // LFO, at 0 giving 0.5; channel 2's 0.5 is never sent.
    const struct {
        int index;
        float value;
    } values[] = {{evMasterLevel, std::sqrt(0.25f * kept)},
                  {evMasterLevel + 1, std::sqrt(0.16f * kept)},
                  {evMasterLevel + 2, std::sqrt(0.09f * kept)},
                  {evMasterLevel + 3, std::sqrt(0.04f * kept)},
                  {evMasterClip, 0.0f},
                  {evMasterClip + 1, 1.0f},
                  {evChanLevel + 3, std::sqrt(0.36f * kept)},
                  {evChanLevel, 0.0f},
                  {evChanLFO, 0.0f},
                  {evChanLFO + 1, 0.75f},
                  {evChanLFO + 2, 1.0f},
                  {evChanLFO + 3, 0.0f},
                  {evChanLFO + 6, 0.5f}};
    for (const auto& v : values)
        EXPECT_FLOAT_EQ(lastNotified(v.index), v.value) << v.index;
}

TEST_F(BlockLoop, BeatLampShowsBarsAndBeats) {
    // The lamp is 1 in the first half of a bar's first beat, 0.67 in the first half of any other
    // beat, and 0 in each second half. Numerators 0 and -2 still light a bar at 4.0 and 8.0 and a
    // beat at 3.0. A stopped host lights it only while time is progressing.
    const struct {
        int32_t numerator;
        double position;
        bool playing, progressing;
        float lamp;
    } cases[] = {
        {4, 0.0, true, false, 1.0f},  {4, 0.49, true, false, 1.0f}, {4, 0.5, true, false, 0.0f},
        {4, 0.99, true, false, 0.0f}, {4, 1.0, true, false, 0.67f}, {4, 1.49, true, false, 0.67f},
        {4, 4.0, true, false, 1.0f},  {3, 3.0, true, false, 1.0f},  {3, 2.0, true, false, 0.67f},
        {0, 4.0, true, false, 1.0f},  {0, 3.0, true, false, 0.67f}, {-2, 8.0, true, false, 1.0f},
        {4, 0.0, false, false, 0.0f}, {4, 0.0, false, true, 1.0f},
    };
    play(0);
    // Following the host, the block takes position and signature from the time info set per case.
    engine().prmSetBPMSync(true);
    int32_t numerator = 4;
    // A numerator below 1 never comes from the shell; put it in place while the block runs.
    calls.onSeq = [&](Ondrix& e, int, int) {
        if (numerator < 1) tShellTime::sigNum(e) = numerator;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + " beats at " + std::to_string(c.position) +
                     (c.playing ? " playing" : " stopped") + (c.progressing ? ", progressing" : ""));
        numerator = c.numerator;
        VstTimeInfo time{};
        time.ppqPos = c.position;
        time.tempo = 120.0;
        time.timeSigNumerator = c.numerator;
        time.timeSigDenominator = 4;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | kVstTransportPlaying;
        host().setTimeInfo(time);
        // Cleared first, so the extra block of the stopped cases starts from the same state as the
        // others.
        engine().timeProgressing = false;
        if (!c.playing) {
            // A stopped host gives no position: the block goes on from where the last one ended.
            runBlock(1);
            time.flags &= ~kVstTransportPlaying;
            host().setTimeInfo(time);
        }
        // Set after any extra block, so the measured block sees the case's own flag.
        engine().timeProgressing = c.progressing;
        instance->clearNotifications();
        runBlock(1);
        EXPECT_EQ(lastNotified(evBeatLamp), c.lamp);
    }
}

TEST_F(BlockLoop, OwnTempoRunsItsOwnClockAndHidesTheHostTransport) {
    play(0);
    engine().prmSetBPMSync(false);
    engine().prmSetBPM(120.0f);
    // The host plays at another tempo and position; neither reaches the block.
    VstTimeInfo time{};
    time.ppqPos = 37.0;
    time.tempo = 90.0;
    time.flags = kVstPpqPosValid | kVstTempoValid | kVstTransportPlaying;
    host().setTimeInfo(time);
    struct {
        bool playing = true;
        double tempo = 0.0, position = -1.0;
    } seen;
    calls.onSeq = [&](Ondrix& e, int, int) {
        // Combined over every sub-block, so a single report of a playing transport fails; the
        // position is kept from the first sub-block only, where the own clock must stand.
        seen.playing = seen.playing && e.getTimeInfoIsPlaying();
        seen.tempo = e.getTimeInfoBPM();
        if (seen.position < 0.0) seen.position = e.getTimeInfoPPQ();
    };
    const double start = engine().ownPPQ;
    // 12,000 samples in blocks of odd sizes: half a beat at 120 beats per minute and 48 kHz.
    const int32_t sizes[] = {7, 17, 333, 1, 511};
    int32_t done = 0;
    for (int k = 0; done < 12000; ++k) {
        // The last block is cut to the samples left: after 13 full rounds of 869 come 7, 17, 333
        // and 1, and the 511 shrinks to 345.
        const int32_t frames = std::min(sizes[k % 5], 12000 - done);
        runBlock(frames);
        done += frames;
    }
    EXPECT_NEAR(engine().ownPPQ - start, 0.5, 1e-9);
    EXPECT_FALSE(seen.playing);
    EXPECT_EQ(seen.tempo, 120.0);
    EXPECT_EQ(seen.position, start);

    // Following the host again, the block takes the host's position and transport.
    engine().prmSetBPMSync(true);
    seen = {};
    runBlock(16);
    EXPECT_TRUE(seen.playing);
    EXPECT_EQ(seen.tempo, 90.0);
    EXPECT_EQ(seen.position, 37.0);
    // After 16 samples at 90 beats per minute the clock stands at 37 plus 16 × 1.5 / 48000, which
    // is 37.0005.
    EXPECT_NEAR(engine().ownPPQ, 37.0 + 16 * 90.0 / 60.0 / kRate, 1e-12);
}

// ---- Floating-point mode -------------------------------------------------------------------------

TEST(DenormalGuard, FlushesInsideAndRestoresTheCallersStateExactly) {
    if (tDenormalGuard::flushBits() == 0) GTEST_SKIP() << "no flush-to-zero control on this processor";
    // The process's own mode is saved, since each case below changes it.
    const uint64_t original = tDenormalGuard::controlWord();
    const int originalRounding = std::fegetround();
    const struct {
        const char* what;
        bool flushing;
        int rounding;
    } callers[] = {
        {"default", false, FE_TONEAREST},
        {"rounding upward", false, FE_UPWARD},
        {"already flushing", true, FE_TONEAREST},
    };
    for (const auto& caller : callers) {
        SCOPED_TRACE(caller.what);
        // Each caller starts with the flush bits set or cleared as the case says and with its own
        // rounding mode; the word is read after both, so it is exactly what the guard must put
        // back.
        tDenormalGuard::setControlWord(caller.flushing ? original | tDenormalGuard::flushBits()
                                                       : original & ~tDenormalGuard::flushBits());
        std::fesetround(caller.rounding);
        const uint64_t before = tDenormalGuard::controlWord();
        {
            tDenormalGuard guard;
            EXPECT_EQ(tDenormalGuard::controlWord() & tDenormalGuard::flushBits(),
                      tDenormalGuard::flushBits());
            // volatile keeps the product from being worked out at compile time; 1e-30 × 1e-10 is
            // 1e-40, below the smallest normal float of about 1.18e-38, so with flushing it comes
            // out as zero.
            volatile float tiny = 1e-30f;
            volatile float product = tiny * 1e-10f; // a denormal result
            EXPECT_EQ(product, 0.0f);
        }
        // The whole word is compared, not only the flush bits, so any bit the guard leaves changed
        // shows, including an already-flushing caller's own setting.
        EXPECT_EQ(tDenormalGuard::controlWord(), before);
    }
    // Puts back the mode the process had, so later tests do not run with the last case's settings.
    tDenormalGuard::setControlWord(original);
    std::fesetround(originalRounding);
}

TEST_F(BlockLoop, RunsEveryProcessCallWithDenormalsFlushed) {
    if (tDenormalGuard::flushBits() == 0) GTEST_SKIP() << "no flush-to-zero control on this processor";
    play(0);
    uint64_t inside = 0;
    // The hook reads the control word while a sub-block runs; the caller's word has flushing off,
    // so finding the bits set there shows the entry call set them.
    calls.onSeq = [&](Ondrix&, int, int) { inside = tDenormalGuard::controlWord(); };
    const uint64_t original = tDenormalGuard::controlWord();
    const uint64_t callers = original & ~tDenormalGuard::flushBits();
    tDenormalGuard::setControlWord(callers);
    for (const bool replacing : {true, false}) {
        SCOPED_TRACE(replacing ? "replacing" : "adding");
        inside = 0;
        if (replacing)
            host().processReplacing(16);
        else
            host().process(16);
        EXPECT_EQ(inside & tDenormalGuard::flushBits(), tDenormalGuard::flushBits());
        // After each call the word equals the caller's again, for the replacing and the adding
        // entry alike.
        EXPECT_EQ(tDenormalGuard::controlWord(), callers);
    }
    // Puts back the process's own mode for the tests that follow.
    tDenormalGuard::setControlWord(original);
}

} // namespace
