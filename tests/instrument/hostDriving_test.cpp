// The instrument driven the way hosts drive it: odd block lengths, sample-rate changes and
// suspends while notes sound, chunks taken and given back mid-note and into a fresh instance,
// program requests with odd indexes, automation with values no host should send, and events that
// lie outside their block. Every output stays finite, sound starts where a note asks for it and
// ends once the notes are released.
#include "instrument/files/automationMap.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"
#include "tests/support/renderHarness.h"
#include "tests/support/signalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t noteOnCh1 = 0x90;
constexpr uint8_t noteOffCh1 = 0x80;

struct tBlockStats {
    bool finite = true;
    float peak = 0.0f;
};

// One block through the replacing slot with the given events; what the four outputs hold.
tBlockStats block(InProcessHost& host, int32_t frames,
                  const std::vector<InProcessHost::MidiMessage>& midi = {}) {
    host.sendMidi(midi);
    host.fillOutputs(0.5f, frames); // anything the plug-in leaves unwritten shows
    host.processReplacing(frames);
    tBlockStats stats;
    for (int k = 0; k < 4; ++k)
        for (int32_t i = 0; i < frames; ++i) {
            const float v = host.output(k)[static_cast<std::size_t>(i)];
            if (!std::isfinite(v)) stats.finite = false;
            stats.peak = std::max(stats.peak, std::fabs(v));
        }
    return stats;
}

// Renders `samples` in blocks of `frames` and gives the combined statistics.
tBlockStats run(InProcessHost& host, int64_t samples, int32_t frames) {
    tBlockStats all;
    for (int64_t done = 0; done < samples; done += frames) {
        const tBlockStats one = block(host, frames);
        all.finite = all.finite && one.finite;
        all.peak = std::max(all.peak, one.peak);
    }
    return all;
}

// The RMS of the main left over a second of a note on channel `midiChan` (0-based), then the note
// is released and left to die away.
double noteLevel(InProcessHost& host, uint8_t midiChan, uint8_t key) {
    const auto status = [midiChan](uint8_t kind) { return static_cast<uint8_t>(kind | midiChan); };
    std::vector<float> left;
    for (int b = 0; b < 86; ++b) {
        block(host, 512,
              b == 0 ? std::vector<InProcessHost::MidiMessage>{{0, status(0x90), key, 100}}
                     : std::vector<InProcessHost::MidiMessage>{});
        left.insert(left.end(), host.output(0).begin(), host.output(0).begin() + 512);
    }
    block(host, 512, {{0, status(0x80), key, 0}});
    run(host, 200000, 512);
    double sum = 0.0;
    for (const float v : left)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(left.size()));
}

constexpr float audible = 1e-3f;
constexpr float quiet = 1e-5f;

class HostDriving : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.built()) << h.error(); }
    InProcessHost& host() { return h.host(); }

    tRenderHarness h{tRenderSetup{.sampleRate = 44100.0, .blockSize = 512}};
};

TEST_F(HostDriving, EveryBlockLengthSoundsANoteAndEndsIt) {
    for (const int32_t frames : {1, 33, 4097, 8192, 16384}) {
        SCOPED_TRACE(frames);
        tBlockStats on = block(host(), frames, {{0, noteOnCh1, 60, 100}});
        const tBlockStats held = run(host(), 22050, frames);
        on.finite = on.finite && held.finite;
        on.peak = std::max(on.peak, held.peak);
        EXPECT_TRUE(on.finite);
        EXPECT_GT(on.peak, audible);
        block(host(), frames, {{0, noteOffCh1, 60, 0}});
        run(host(), 88200, frames);
        const tBlockStats after = run(host(), 4096, frames);
        EXPECT_TRUE(after.finite);
        EXPECT_LT(after.peak, quiet);
    }
}

TEST_F(HostDriving, SampleRateChangesWhileANoteSoundsKeepTheOutputFiniteAndPlayable) {
    for (const float rate : {22050.0f, 96000.0f, 192000.0f, 44100.0f}) {
        SCOPED_TRACE(rate);
        block(host(), 64, {{0, noteOnCh1, 64, 100}});
        run(host(), 4096, 256);
        host().dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        const tBlockStats changed = run(host(), 8192, 256);
        EXPECT_TRUE(changed.finite);
        // A new note at the new rate sounds, and ends.
        block(host(), 64, {{0, noteOnCh1, 67, 100}});
        const tBlockStats played = run(host(), static_cast<int64_t>(rate / 2), 256);
        EXPECT_TRUE(played.finite);
        EXPECT_GT(played.peak, audible);
        block(host(), 64, {{0, noteOffCh1, 64, 0}, {0, noteOffCh1, 67, 0}});
        run(host(), static_cast<int64_t>(rate * 2), 512);
        EXPECT_LT(run(host(), 4096, 512).peak, quiet);
    }
}

TEST_F(HostDriving, SuspendWithNotesHeldSilencesAndTheNextResumePlays) {
    block(host(), 64, {{0, noteOnCh1, 60, 100}, {0, 0x99, 36, 100}});
    EXPECT_GT(run(host(), 8192, 512).peak, audible);
    host().suspend();
    EXPECT_LT(block(host(), 512).peak, quiet);
    host().resume();
    const tBlockStats resumed = run(host(), 4096, 512);
    EXPECT_LT(resumed.peak, quiet) << "held notes came back after the resume";
    block(host(), 64, {{0, noteOnCh1, 62, 100}});
    EXPECT_GT(run(host(), 8192, 512).peak, audible);
}

TEST_F(HostDriving, EventsOutsideTheirBlockRunOnceAndNeverReadPastIt) {
    // A negative offset runs at the start, one past the end after the block.
    const tBlockStats first = block(
        host(), 256,
        {{-5000, noteOnCh1, 60, 100}, {INT32_MIN, noteOnCh1, 64, 100}, {INT32_MAX, noteOnCh1, 67, 100}});
    EXPECT_TRUE(first.finite);
    EXPECT_GT(run(host(), 4096, 256).peak, audible);
    block(host(), 256, {{INT32_MAX, noteOffCh1, 60, 0}, {-1, noteOffCh1, 64, 0}, {300, noteOffCh1, 67, 0}});
    run(host(), 88200, 512);
    EXPECT_LT(run(host(), 4096, 512).peak, quiet);
    // A block of no samples with events: they run, nothing is written.
    block(host(), 0, {{0, noteOnCh1, 72, 100}, {0, noteOffCh1, 72, 0}});
    run(host(), 88200, 512);
    EXPECT_LT(run(host(), 4096, 512).peak, quiet);
}

// The chunk of an instance whose program was changed, taken while a note sounds.
TEST_F(HostDriving, ChunksRestoreTheWholeStateMidNoteAndIntoAFreshInstance) {
    h.set(0, "Chan.Volume", 0.31f);
    h.set(0, "Amp.Env.R", 0.77f);
    h.setGlobal("Master.Tune", 0.6f);
    host().dispatch(effSetProgramName, 0, 0, const_cast<char*>("Mid-note"));
    block(host(), 64, {{0, noteOnCh1, 60, 100}});
    run(host(), 2048, 512);

    for (const bool isPreset : {false, true}) {
        SCOPED_TRACE(isPreset);
        const std::vector<uint8_t> saved = host().getChunk(isPreset);
        ASSERT_EQ(saved.size(), tProgram::size);

        // Back into the same instance while it sounds: the state is the chunk's.
        EXPECT_EQ(host().setChunk(saved, isPreset), 1);
        EXPECT_TRUE(run(host(), 4096, 512).finite);
        EXPECT_EQ(host().getChunk(isPreset), saved);

        // Into a fresh instance: the same bytes come back, and the same parameters are live.
        tEngineInstance fresh;
        ASSERT_TRUE(fresh.built()) << fresh.error();
        fresh.host.start(44100.0f, 512);
        EXPECT_EQ(fresh.host.setChunk(saved, isPreset), 1);
        EXPECT_EQ(fresh.host.getChunk(isPreset), saved);
        EXPECT_EQ(fresh.host.programName(), "Mid-note");
        for (int i = 0; i < prm::numParams; ++i)
            ASSERT_EQ(fresh.engine().getParam(i), h.engine().getParam(i)) << "parameter " << i;
    }
}

TEST_F(HostDriving, ProgramRequestsWithOddIndexesChangeNothingAndStayBounded) {
    host().dispatch(effSetProgramName, 0, 0, const_cast<char*>("Kept"));
    const std::vector<uint8_t> before = host().getChunk();
    for (const intptr_t n : {intptr_t{-1}, intptr_t{1}, intptr_t{INT32_MAX}, intptr_t{INT32_MIN},
                             static_cast<intptr_t>(INT64_MAX)}) {
        SCOPED_TRACE(n);
        host().dispatch(effSetProgram, 0, n);
        EXPECT_EQ(host().dispatch(effGetProgram), 0);
        EXPECT_EQ(host().dispatch(effCopyProgram, static_cast<int32_t>(n)), 0);
        char text[kVstProgramNameSize + 8];
        std::memset(text, 0x7F, sizeof text);
        EXPECT_EQ(host().dispatch(effGetProgramNameIndexed, static_cast<int32_t>(n), 0, text), 0);
    }
    EXPECT_EQ(host().programName(), "Kept");
    EXPECT_EQ(host().getChunk(), before);

    // A name longer than the field, without a terminating zero within reach, is cut.
    std::string longName(200, 'N');
    host().dispatch(effSetProgramName, 0, 0, longName.data());
    EXPECT_EQ(host().programName(), std::string(tProgram::nameSize - 1, 'N'));
    char text[kVstProgramNameSize + 8];
    std::memset(text, 0x7F, sizeof text);
    EXPECT_EQ(host().dispatch(effGetProgramNameIndexed, 0, 0, text), 1);
    EXPECT_EQ(std::string(text), std::string(tProgram::nameSize - 1, 'N'));

    // A cut never ends inside a character: the name is shown and stored with the patch.
    const std::string accented = std::string(tProgram::nameSize - 2, 'N') + "\xC3\xA9";
    host().dispatch(effSetProgramName, 0, 0, const_cast<char*>(accented.c_str()));
    EXPECT_EQ(host().programName(), std::string(tProgram::nameSize - 2, 'N'));
}

// The host slots are pointed at every global and every parameter of the sounding channel in turn;
// the process-wide map is put back afterwards.
TEST_F(HostDriving, AutomationWithAnyValueKeepsTheOutputFiniteAndTheValuesInRange) {
    // The process-wide map goes back as it was however the test ends.
    struct tMapKeeper {
        int32_t saved[numHostParams];
        tMapKeeper() { std::copy(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM), saved); }
        ~tMapKeeper() {
            kavoSyncScope hold(syncConfig);
            std::copy(std::begin(saved), std::end(saved), std::begin(AUTOMATION_PRM));
            rebuildAutomationIDX();
        }
    } keeper;
    const auto assign = [](int first, int last) {
        kavoSyncScope hold(syncConfig);
        for (int slot = 0; slot < numHostParams; ++slot)
            AUTOMATION_PRM[slot] = first + slot <= last ? first + slot + 1 : 0;
        rebuildAutomationIDX();
    };
    const float values[] = {0.0f,
                            1.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            -1.0f,
                            2.0f,
                            std::numeric_limits<float>::denorm_min()};

    block(host(), 64, {{0, noteOnCh1, 60, 100}, {0, 0x99, 36, 100}});
    // The globals and the melody channel 1, then the drum channel 10.
    std::vector<std::pair<int, int>> batches;
    for (const auto& [from, to] :
         {std::pair{0, prm::lastChanLocal},
          std::pair{prm::chanIndex(9, prm::firstChanLocal), prm::chanIndex(9, prm::lastChanLocal)}})
        for (int first = from; first <= to; first += numHostParams)
            batches.emplace_back(first, to);
    for (const auto& [first, last] : batches) {
        assign(first, last);
        ASSERT_NE(host().parameterName(0), "<not assigned>");
        for (const float value : values) {
            SCOPED_TRACE(testing::Message() << "parameters from " << first << ", value " << value);
            for (int32_t slot = -1; slot <= numHostParams; ++slot) {
                const float before = host().getParameter(slot);
                host().setParameter(slot, value);
                const bool inRange = slot >= 0 && slot < numHostParams;
                const bool assigned = inRange && AUTOMATION_PRM[slot] != 0;
                const float read = host().getParameter(slot);
                // Assigned or not, a slot answers a finite value within 0..1; a value that is not
                // a number leaves the last one, and an unassigned slot keeps the one it was given.
                if (inRange) {
                    EXPECT_TRUE(read >= 0.0f && read <= 1.0f) << "slot " << slot << " reads " << read;
                    if (!std::isfinite(value)) {
                        EXPECT_EQ(read, before) << "slot " << slot;
                    } else if (!assigned) {
                        EXPECT_EQ(read, std::clamp(value, 0.0f, 1.0f)) << "slot " << slot;
                    }
                }
                EXPECT_LT(host().parameterDisplay(slot).size(), std::size_t{kVstParamTextSize}) << slot;
                EXPECT_LT(host().parameterName(slot).size(), std::size_t{kVstParamTextSize}) << slot;
                EXPECT_LT(host().parameterLabel(slot).size(), std::size_t{kVstParamTextSize}) << slot;
            }
            block(host(), 16, {{0, noteOnCh1, 64, 100}, {8, 0x99, 38, 100}});
            const tBlockStats after = run(host(), 512, 512);
            ASSERT_TRUE(after.finite);
        }
    }
}

TEST(HostDrivingInstances, ManyInstancesComeAndGoInARow) {
    tTempFolder temp;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        tEngineInstance one;
        ASSERT_TRUE(one.built()) << one.error();
        one.host.start(round % 2 ? 48000.0f : 96000.0f, 256);
        EXPECT_TRUE(block(one.host, 256, {{0, noteOnCh1, 60, 100}}).finite);
        if (round % 3 == 0) {
            tEngineInstance two;
            ASSERT_TRUE(two.built());
            EXPECT_TRUE(block(two.host, 33, {{0, noteOnCh1, 60, 100}}).finite);
        }
    }
}

// A changed program given to a fresh instance sounds as it sounded where it was saved.
TEST_F(HostDriving, AFreshInstanceGivenTheChunkSoundsTheSame) {
    h.setUpQuiet(0);
    h.set(0, "Osc.1.Wave", waveValue(squareWave));
    h.set(0, "Chan.Volume", 0.4f);
    h.set(9, "Chan.On/off", 0.0f);
    run(host(), 8192, 512);
    const std::vector<uint8_t> saved = host().getChunk();
    const double melody = noteLevel(host(), 0, 60);
    const double drum = noteLevel(host(), 9, 36);
    ASSERT_GT(melody, 1e-3);
    EXPECT_LT(drum, 1e-6);

    tEngineInstance fresh;
    ASSERT_TRUE(fresh.built()) << fresh.error();
    fresh.host.start(44100.0f, 512);
    ASSERT_EQ(fresh.host.setChunk(saved), 1);
    run(fresh.host, 8192, 512);
    EXPECT_NEAR(noteLevel(fresh.host, 0, 60), melody, melody * 0.01);
    EXPECT_LT(noteLevel(fresh.host, 9, 36), 1e-6);
}

// A block the host asks for with a missing buffer is refused, and its event list with it: the host
// may free the list once that block is over, and the next block, for which it hands over none,
// must not read it. A double-precision block, which the instrument does not render, ends its list
// the same way.
TEST_F(HostDriving, ARefusedBlockLeavesNoEventListForTheNextBlock) {
    std::vector<std::vector<float>> buffers(4, std::vector<float>(256));
    std::vector<std::vector<double>> doubles(4, std::vector<double>(256));
    float* missing[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), nullptr};
    float* complete[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
    double* completeDouble[4] = {doubles[0].data(), doubles[1].data(), doubles[2].data(), doubles[3].data()};
    AEffect* record = host().effect();
    const uint8_t noteOn[3] = {noteOnCh1, 60, 100};
    const struct {
        const char* name;
        std::function<void()> block;
    } refusals[] = {
        {"missing buffer", [&] { record->processReplacing(record, nullptr, missing, 256); }},
        {"negative length", [&] { record->processReplacing(record, nullptr, complete, -1); }},
        {"double precision", [&] { record->processDoubleReplacing(record, nullptr, completeDouble, 256); }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        auto list = std::make_unique<VstEventList>();
        list->addMidi(0, noteOn, 3);
        host().dispatch(effProcessEvents, 0, 0, list->list());
        refusal.block();
        list.reset(); // the host's list ends with its block
        record->processReplacing(record, nullptr, complete, 256);
        EXPECT_EQ(h.engine().getChanPoly(0), 0);
    }
}

// A seeded run of requests in random order and with random contents: MIDI with any bytes and
// offsets, block lengths from 0 up, rate changes, suspends, chunks old and new, parameter values
// no host should send, damaged time information and system-exclusive messages.
TEST_F(HostDriving, RandomRequestSequencesKeepEveryBlockFinite) {
    std::mt19937 rng(12345);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::vector<uint8_t>> chunks{host().getChunk()};
    std::vector<uint8_t> sysex;
    const float rates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 8000.0f, 384000.0f};
    const float odd[] = {
        0.0f,  1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -1.0f, 2.0f};
    for (int step = 0; step < 1500; ++step) {
        const int what = pick(100);
        if (what < 50) {
            std::vector<InProcessHost::MidiMessage> list;
            const int count = pick(6);
            for (int e = 0; e < count; ++e) {
                const uint8_t kinds[] = {0x80, 0x90, 0x90, 0x90, 0xA0, 0xB0, 0xB0, 0xC0, 0xD0, 0xE0};
                const uint8_t status = static_cast<uint8_t>(kinds[pick(10)] | pick(16));
                const int32_t deltas[] = {0, 1, 15, 16, 17, 100, 511, 512, 5000, -1, INT32_MIN, INT32_MAX};
                list.push_back({deltas[pick(12)], status, static_cast<uint8_t>(pick(256)),
                                static_cast<uint8_t>(pick(256))});
            }
            const int32_t sizes[] = {0, 1, 15, 16, 17, 33, 512, 4097, 8192};
            const tBlockStats stats = block(host(), sizes[pick(9)], list);
            ASSERT_TRUE(stats.finite) << "step " << step;
        } else if (what < 55) {
            host().dispatch(effSetSampleRate, 0, 0, nullptr, rates[pick(7)]);
        } else if (what < 60) {
            host().suspend();
            if (pick(2)) block(host(), 64);
            host().resume();
        } else if (what < 65) {
            if (pick(2))
                chunks.push_back(host().getChunk(pick(2) != 0));
            else
                host().setChunk(chunks[static_cast<std::size_t>(pick(static_cast<int>(chunks.size())))],
                                pick(2) != 0);
        } else if (what < 75) {
            const int index = pick(prm::numParams);
            h.engine().setParam(index, odd[pick(7)]);
        } else if (what < 80) {
            VstTimeInfo info{};
            const double ppqs[] = {0.0, 1e300, -5.0, 1e12, std::numeric_limits<double>::quiet_NaN(), 3.3};
            const double tempos[] = {120.0, 0.0, 1e9, -1.0, std::numeric_limits<double>::infinity(), 33.0};
            info.ppqPos = ppqs[pick(6)];
            info.tempo = tempos[pick(6)];
            info.timeSigNumerator = pick(3) - 1;
            info.timeSigDenominator = pick(3) - 1;
            info.flags = static_cast<int32_t>(rng());
            host().setTimeInfo(info);
        } else if (what < 83) {
            sysex.assign(static_cast<std::size_t>(pick(20)), 0);
            for (auto& b : sysex)
                b = static_cast<uint8_t>(pick(256));
            if (!sysex.empty()) sysex[0] = 0xF0;
            host().sendSysex(pick(600) - 50, sysex);
            host().processReplacing(256);
        } else {
            const tBlockStats stats = run(host(), 2048, 512);
            ASSERT_TRUE(stats.finite) << "step " << step;
        }
    }
}

} // namespace
