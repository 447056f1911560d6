// The engine as a host meets it: every instance is built through the plug-in's entry point, opened
// and resumed at 44,100 Hz with blocks of 512 samples, and set up only through what a host or the
// editor can reach - MIDI in the host's event list and the engine's public parameter calls - with
// the default sound set in a temporary folder. The figures:
//   BM_IdleBlock             all 16 channels on, no voices;
//   BM_MelodyVoices          n sounding melody voices (two oscillators) spread over the channels;
//   BM_DrumVoices            n sounding drum voices of the default kit, finished hits replaced;
//   BM_EventBlock            one block carrying 64 events: note-ons, controllers, a program change;
//   BM_ResetBlock            a block with a GM System On, a GS reset and a program change, or with
//                            1 or 1,000 resets at its start;
//   BM_DemoSong              the demo song (tools/demosong/demo.mid) as the command-line host plays it;
//   BM_SustainedNotes        16 held notes of a sustained patch of the build's set, one per channel;
//   BM_GeneralMidiSong       the General MIDI arrangement (tools/gmsong) on the sound set of the build,
//                            in blocks of 32 to 1,024 samples;
//   BM_PluginGeneralMidiSong the same in blocks of 32 and 512 through the plug-in as a host loads it:
//                            the instance holds its editor object, made by the host's open request
//                            through the factory the plug-in library installs (window closed);
//   BM_PluginPianoSong       a light song the same way: a piano piece on two channels, 7 voices on
//                            the mean.
// Counters, from the CPU time of the blocks alone: rtf is seconds of audio per second of CPU,
// cpu_percent the CPU time as a share of the audio's duration, ns_per_frame the CPU time over the
// output frames, ns_per_voice_sample the CPU time over the voices and samples rendered (for the held
// notes ns_per_note_sample, every channel's one note); allocations
// the heap allocations of the blocks per iteration: 0, except the two insert effects that loading a
// patch gives its channel anew.
// The voice cases that carry goals run on every voice path the processor has (one voice at a time,
// SSE2 lanes, AVX2 lanes). After Google Benchmark's own output the program prints a table of the
// goals: each case's figure against its goal, and what the lanes gain over one voice at a time.

#include "editor/Ondrix_Editor.h"
#include "framework/core/kavoLog.h"
#include "instrument/Ondrix.h"
#include "instrument/editorLink.h"
#include "instrument/render/voiceLanes.h"
#include "instrument/state/paramSpace.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/allocationCounter.h"
#include "tests/support/tempFolder.h"
#include "tools/common/smfTrack.h"
#include "tools/gmsong/gmSong.h"
#include "tools/host/CommandLineHost.h"
#include "tools/host/MidiFileReader.h"
#include "tools/host/SongCursor.h"
#include "tools/soundset/soundSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int32_t kBlock = 512;
// A channel sounds at most 64 voices ("Chan.Voice Limit" 1.0): 1,024 voices take all 16 channels.
constexpr int kChannels = 16;

// Programs of the default sound set. Bank select MSB 127 names the category by the LSB: 0 is
// "000 Melody", 1 "001 Drum Kits" (other MSB values pick the kits on channel 10, the rhythm part).
constexpr int kMelodyCategory = 0;
constexpr int kSawProgram = 1;
constexpr int kKitCategory = 1;
// Wave numbers of "000 Basic Waves".
constexpr int kSquareWave = 3;
// The notes the default kit sounds.
constexpr int kKitNotes[] = {36, 38, 39, 42, 46};

// The sound set and the instances' own files stay in a temporary folder for the whole run, and
// the instances' progress lines stay out of the figures. The set is the default one that the
// generator writes, or with `fromBuild` the one in the build's data folder (whatever set the build
// made there); the first instance of a rig loads it, so each rig finds the set it asked for.
void prepareFolders(bool fromBuild) {
    namespace fs = std::filesystem;
    static tTempFolder folders;
    _logSetSink([](const char*) {});
    const fs::path app = folders.file("app/Kestrova/Ondrix");
    std::error_code error;
    fs::remove_all(app, error);
    if (!fromBuild) {
        if (writeSoundSet(app.string()) != 0) std::abort();
        return;
    }
    // ONDRIX_SOUNDSET_DIR in the environment names another set's folder for a run.
    const char* given = std::getenv("ONDRIX_SOUNDSET_DIR");
    const fs::path from = given && *given ? given : ONDRIX_SOUNDSET_DIR;
    fs::create_directories(app, error);
    fs::copy(from, app, fs::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "cannot copy the sound set of %s: %s\n", from.c_str(), error.message().c_str());
        std::abort();
    }
}

// The voice paths. ONDRIX_VOICE_LANES ("scalar", "SSE2" or "AVX2") runs every case on that path alone,
// under the cases' own names (to profile one path); a path the processor lacks, or a name of none,
// stops the run. Without it the cases run on the widest path the processor has, the one an instance
// chooses, and the voice cases that carry goals run once more on every other path the processor
// has, named "<family>/lanes:<path>/<arguments>", so that the summary can set them side by side.
constexpr tVoiceLanes kAllLanes[] = {tVoiceLanes::scalar, tVoiceLanes::sse2, tVoiceLanes::avx2};

std::optional<tVoiceLanes> lanesFromEnvironment() {
    const char* wanted = std::getenv("ONDRIX_VOICE_LANES");
    if (!wanted || !*wanted) return std::nullopt;
    for (tVoiceLanes lanes : kAllLanes)
        if (std::string(wanted) == voiceLanesName(lanes)) {
            if (voiceLanesSupported(lanes)) return lanes;
            std::fprintf(stderr, "this processor cannot render voices in %s lanes\n", wanted);
            std::abort();
        }
    std::fprintf(stderr, "ONDRIX_VOICE_LANES names no path: %s\n", wanted);
    std::abort();
}

const std::optional<tVoiceLanes> namedLanes = lanesFromEnvironment();
// The path of the cases under their own names.
const tVoiceLanes defaultLanes =
    namedLanes.value_or(voiceLanesSupported(tVoiceLanes::avx2) ? tVoiceLanes::avx2 : tVoiceLanes::sse2);
// The path of the case that runs now; every rig takes it once its instance is open, since the first
// instance sets the path it chose.
tVoiceLanes caseLanes = defaultLanes;

// The name of a case on a path: its family, the path unless it is the default one, its arguments
// ("/voices:128").
std::string caseName(const std::string& family, tVoiceLanes lanes, const std::string& arguments) {
    const std::string path = lanes == defaultLanes ? "" : std::string("/lanes:") + voiceLanesName(lanes);
    return family + path + arguments;
}

// Registers `function` with each argument list of `argumentsList` on every other path the processor
// has, unless ONDRIX_VOICE_LANES chose one path.
bool registerOtherLanes(const char* family, void (*function)(benchmark::State&),
                        const std::vector<std::string>& argumentNames,
                        const std::vector<std::vector<int64_t>>& argumentsList) {
    if (namedLanes) return false;
    for (tVoiceLanes lanes : kAllLanes) {
        if (lanes == defaultLanes || !voiceLanesSupported(lanes)) continue;
        benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(
            caseName(family, lanes, "").c_str(), [function, lanes](benchmark::State& state) {
                caseLanes = lanes;
                function(state);
                caseLanes = defaultLanes;
            });
        registered->ArgNames(argumentNames);
        for (const std::vector<int64_t>& arguments : argumentsList)
            registered->Args(arguments);
    }
    return true;
}

// The CPU time of this thread spent in the blocks: the counters divide by it, so that the host's own
// work between blocks and other work on the machine count as little as they can.
class tCpuMeter {
public:
    // Times the work and counts its heap allocations. Out of line, so that a profiler can take the
    // timed blocks alone (valgrind --tool=callgrind --toggle-collect='*tCpuMeter::time*').
    template <class Work> [[gnu::noinline]] void time(Work&& work) {
        countAllocations = true;
        const double start = now();
        work();
        seconds += now() - start;
        countAllocations = false;
    }
    double seconds = 0.0;

private:
    static double now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
};

// Whether an instance holds the editor object that the plug-in library's instances hold.
enum class tEditorObject { none, asHostsLoadIt };

// One instance as a host holds it, with the host's event list for its next block.
class tEngineRig {
public:
    explicit tEngineRig(bool buildSoundSet = false, int32_t block = kBlock,
                        tEditorObject editor = tEditorObject::none)
        : blockSize(block), host(kSampleRate, block) {
        prepareFolders(buildSoundSet);
        if (!host.loadLinked(&vstEnterPlugin, "Ondrix")) {
            std::fprintf(stderr, "%s\n", host.error().c_str());
            std::abort();
        }
        // The library's entry installs the editor's factory, and the open request makes the editor
        // with it; the other rigs of the run stay without one.
        const tEditorFactory previous =
            editor == tEditorObject::asHostsLoadIt ? setEditorFactory(&makeOndrixEditor) : editorFactory();
        host.dispatch(effOpen);
        setEditorFactory(previous);
        if (editor == tEditorObject::asHostsLoadIt && !engine().getEditor()) std::abort();
        if (!forceVoiceLanes(caseLanes)) std::abort();
        host.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
        host.dispatch(effSetBlockSize, 0, blockSize);
        host.dispatch(effMainsChanged, 0, 1);
        for (auto& buffer : buffers)
            buffer.resize(static_cast<size_t>(blockSize));
        for (int k = 0; k < 4; ++k)
            outputs[k] = buffers[k].data();
    }

    Ondrix& engine() { return *static_cast<Ondrix*>(static_cast<AudioEffect*>(host.effect()->object)); }

    // A global parameter (ch -1) or one of channel ch, by the name the parameter list shows.
    void set(int ch, const std::string& name, float value) {
        const std::string wanted = ch < 0 ? name : "CH" + twoDigits(ch + 1) + ":" + name;
        const int first = ch < 0 ? 0 : prm::chanIndex(ch, prm::firstChanLocal);
        const int last = ch < 0 ? prm::numGlobal - 1 : prm::chanIndex(ch, prm::lastChanLocal);
        char text[64];
        for (int index = first; index <= last; ++index) {
            engine().getParamName(index, text, false);
            if (wanted == text) {
                engine().setParam(index, value);
                return;
            }
        }
        std::fprintf(stderr, "no parameter %s\n", wanted.c_str());
        std::abort();
    }

    void midi(int32_t offset, int status, int data1, int data2 = 0) {
        const uint8_t bytes[3] = {static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                                  static_cast<uint8_t>(data2)};
        events.addMidi(offset, bytes, (status & 0xF0) == 0xC0 ? 2 : 3);
    }
    // Loads patch `program` of the category that the bank select names on channel ch.
    void programChange(int32_t offset, int ch, int bankMSB, int bankLSB, int program) {
        midi(offset, 0xB0 | ch, 0, bankMSB);
        midi(offset, 0xB0 | ch, 32, bankLSB);
        midi(offset, 0xC0 | ch, program);
    }

    // One block with the events given since the last one, as hosts hand them over; the plug-in's
    // part is timed when a meter is given.
    void block(tCpuMeter* meter = nullptr) {
        VstEvents* list = events.list();
        AEffect* plugin = host.effect();
        const auto run = [&] {
            host.dispatch(effProcessEvents, 0, 0, list);
            plugin->processReplacing(plugin, nullptr, outputs, blockSize);
        };
        if (meter)
            meter->time(run);
        else
            run();
        events.clear();
    }
    // `count` blocks without events timed as one stretch: the clock is read once for all of them,
    // since a read costs a few microseconds on a virtual machine, a tenth of an idle block.
    void quietBlocks(int count, tCpuMeter& meter) {
        VstEvents* list = events.list();
        AEffect* plugin = host.effect();
        meter.time([&] {
            for (int k = 0; k < count; ++k) {
                host.dispatch(effProcessEvents, 0, 0, list);
                plugin->processReplacing(plugin, nullptr, outputs, blockSize);
            }
        });
    }
    void blocks(int64_t samples) {
        for (int64_t done = 0; done < samples; done += blockSize)
            block();
    }

    int voices() { return voicesOf(0, kChannels); }
    int voicesOf(int first, int count) {
        int sum = 0;
        for (int ch = first; ch < first + count; ++ch)
            sum += engine().stateLive.chan[ch].voiceCount;
        return sum;
    }

    // The samples of every block.
    const int32_t blockSize;
    CommandLineHost host;
    VstEventList events;

private:
    static std::string twoDigits(int n) {
        return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    }

    std::vector<float> buffers[4];
    float* outputs[4] = {};
};

// The counters of a benchmark whose timed blocks rendered `samples` samples in all and
// `voiceSamples` voice-samples.
void report(benchmark::State& state, const tCpuMeter& cpu, double samples, double voiceSamples = 0.0) {
    const double audioSeconds = samples / kSampleRate;
    state.counters["rtf"] = audioSeconds / cpu.seconds;
    state.counters["cpu_percent"] = 100.0 * cpu.seconds / audioSeconds;
    state.counters["ns_per_frame"] = 1e9 * cpu.seconds / samples;
    if (voiceSamples > 0.0) state.counters["ns_per_voice_sample"] = 1e9 * cpu.seconds / voiceSamples;
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocationCount.load()), benchmark::Counter::kAvgIterations);
}

// Every channel on, with both send effects of the default program, and nothing playing. One
// iteration is eight blocks, timed together.
void BM_IdleBlock(benchmark::State& state) {
    constexpr int blocksPerIteration = 8;
    tEngineRig rig;
    for (int ch = 0; ch < kChannels; ++ch)
        rig.set(ch, "Chan.On/off", 1.0f);
    // One second: the smoothed values settle and the send effects fill their lines.
    rig.blocks(static_cast<int64_t>(kSampleRate));

    tCpuMeter cpu;
    allocationCount = 0;
    for (auto _ : state)
        rig.quietBlocks(blocksPerIteration, cpu);
    report(state, cpu, static_cast<double>(state.iterations()) * blocksPerIteration * kBlock);
    // Allocations per block, as the other cases count them.
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocationCount.load()) / blocksPerIteration, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleBlock);

// Only the first `channels` channels on, each with patch `program` of category `category`, 64
// voices a channel and the master voice limit at its highest, 1,024.
void prepareChannels(tEngineRig& rig, int channels, int category, int program) {
    rig.set(-1, "Master.Voice Limit", 1.0f);
    for (int ch = 0; ch < kChannels; ++ch)
        rig.set(ch, "Chan.On/off", 0.0f);
    for (int ch = 0; ch < channels; ++ch)
        rig.programChange(0, ch, 127, category, program);
    rig.block();
    for (int ch = 0; ch < channels; ++ch)
        rig.set(ch, "Chan.Voice Limit", 1.0f);
}

// n held notes on "Saw" with a square on the second oscillator, spread over as many channels as
// needed, each channel's keys at the middles of equal slices of the 64 keys from lowest_key on.
// Notes above A4, the waves' root, run 2 to 8 oscillator steps per output sample (the
// configuration's sub-voices, 8x by default): from key 6 every voice runs one step, from key 36
// (C2 to D#7) about half of them run more.
void BM_MelodyVoices(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const int lowestKey = static_cast<int>(state.range(1));
    const int channels = std::min(voices, kChannels);
    tEngineRig rig;
    prepareChannels(rig, channels, kMelodyCategory, kSawProgram);
    for (int ch = 0; ch < channels; ++ch)
        rig.set(ch, "Osc.2.Wave", static_cast<float>(kSquareWave) / 16384.0f);
    rig.blocks(8192);
    const int perChannel = voices / channels;
    for (int v = 0; v < voices; ++v)
        rig.midi(0, 0x90 | (v % channels), lowestKey + (64 * (v / channels) + 32) / perChannel, 100);
    rig.block();
    if (rig.voices() != voices) {
        state.SkipWithError(("sounding voices: " + std::to_string(rig.voices())).c_str());
        return;
    }

    tCpuMeter cpu;
    allocationCount = 0;
    for (auto _ : state)
        rig.block(&cpu);
    const int left = rig.voices();
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    report(state, cpu, samples, samples * voices);
    if (left != voices)
        state.SkipWithError(("voices fell silent: " + std::to_string(left) + " left").c_str());
}
BENCHMARK(BM_MelodyVoices)
    ->ArgNames({"voices", "lowest_key"})
    ->ArgsProduct({{1, 16, 128, 256, 512, 1024}, {6, 36}});
[[maybe_unused]] const bool melodyOnOtherLanes =
    registerOtherLanes("BM_MelodyVoices", BM_MelodyVoices, {"voices", "lowest_key"}, {{128, 6}, {128, 36}});

// n drum voices on the default kit, as many channels as needed; before every block each channel
// gets note-ons for the hits that ended, in turn over the kit's notes. The one-shots end within
// the block at different samples, so a block's voices count as the mean of its start and its end.
void BM_DrumVoices(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const int channels = std::min(voices, kChannels);
    tEngineRig rig;
    prepareChannels(rig, channels, kKitCategory, 0);
    rig.blocks(8192);

    std::vector<int> wanted(channels), next(channels);
    for (int v = 0; v < voices; ++v)
        ++wanted[static_cast<size_t>(v % channels)];
    const auto refill = [&] {
        for (int ch = 0; ch < channels; ++ch) {
            int& n = next[static_cast<size_t>(ch)];
            for (int k = rig.voicesOf(ch, 1); k < wanted[static_cast<size_t>(ch)]; ++k, ++n)
                rig.midi(0, 0x90 | ch, kKitNotes[n % std::size(kKitNotes)], 60 + n * 7 % 60);
        }
    };
    refill();
    rig.block();
    if (rig.voices() != voices) {
        state.SkipWithError(("sounding voices: " + std::to_string(rig.voices())).c_str());
        return;
    }

    tCpuMeter cpu;
    double voiceSamples = 0.0;
    allocationCount = 0;
    for (auto _ : state) {
        refill();
        rig.block(&cpu);
        voiceSamples += 0.5 * (voices + rig.voices()) * kBlock;
    }
    report(state, cpu, static_cast<double>(state.iterations()) * kBlock, voiceSamples);
}
BENCHMARK(BM_DrumVoices)->ArgName("voices")->Arg(1)->Arg(16)->Arg(128)->Arg(256)->Arg(512)->Arg(1024);
[[maybe_unused]] const bool drumsOnOtherLanes =
    registerOtherLanes("BM_DrumVoices", BM_DrumVoices, {"voices"}, {{128}});

// 16 held notes, one on each channel, of "String Ensemble 1" (General MIDI program 49) of the
// build's sound set: a patch that holds its level while the key is down. A light song's cost: every
// channel carries its own smoothing, modulation and sends for one voice.
constexpr int kEnsembleProgram = 48;
void BM_SustainedNotes(benchmark::State& state) {
    tEngineRig rig(true);
    prepareChannels(rig, kChannels, kMelodyCategory, kEnsembleProgram);
    rig.blocks(8192);
    for (int ch = 0; ch < kChannels; ++ch)
        rig.midi(0, 0x90 | ch, 48 + 2 * ch, 100);
    // A second: the attack and the decay to the sustain level are over.
    rig.blocks(static_cast<int64_t>(kSampleRate));
    if (rig.voices() != kChannels) {
        state.SkipWithError(("sounding voices: " + std::to_string(rig.voices())).c_str());
        return;
    }

    // Eight blocks per iteration, timed together.
    constexpr int blocksPerIteration = 8;
    tCpuMeter cpu;
    allocationCount = 0;
    for (auto _ : state)
        rig.quietBlocks(blocksPerIteration, cpu);
    const int left = rig.voices();
    const double samples = static_cast<double>(state.iterations()) * blocksPerIteration * kBlock;
    report(state, cpu, samples);
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocationCount.load()) / blocksPerIteration, benchmark::Counter::kAvgIterations);
    state.counters["ns_per_note_sample"] = 1e9 * cpu.seconds / (samples * kChannels);
    if (left != kChannels)
        state.SkipWithError(("notes fell silent: " + std::to_string(left) + " left").c_str());
}
BENCHMARK(BM_SustainedNotes);

// 64 events in one block on the start patch's saw and kit and a second channel that a program
// change loads: 40 note-ons, 23 controllers and the program change, spread over the block. Between
// the timed blocks, untimed, the notes are silenced.
void BM_EventBlock(benchmark::State& state) {
    tEngineRig rig;
    rig.blocks(8192);
    const auto fill = [&] {
        rig.programChange(0, 1, 127, kMelodyCategory, kSawProgram); // 3 events
        for (int i = 0; i < 40; ++i) {
            const int ch = i % 3 == 2 ? 9 : i % 3;
            const int key = ch == 9 ? kKitNotes[i % std::size(kKitNotes)] : 48 + i;
            rig.midi(i * 12, 0x90 | ch, key, 64 + i);
        }
        constexpr int controllers[] = {7, 10, 11, 74, 1, 71, 91};
        for (int i = 0; i < 21; ++i)
            rig.midi(6 + i * 24, 0xB0 | (i % 2), controllers[i % std::size(controllers)], 40 + i * 3);
    };
    fill();
    if (rig.events.size() != 64) {
        state.SkipWithError("the block does not carry 64 events");
        return;
    }
    rig.events.clear();

    tCpuMeter cpu;
    allocationCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const int ch : {0, 1, 9})
            rig.midi(0, 0xB0 | ch, 120, 0); // all sound off
        rig.block();
        fill();
        state.ResumeTiming();
        rig.block(&cpu);
    }
    report(state, cpu, static_cast<double>(state.iterations()) * kBlock);
}
BENCHMARK(BM_EventBlock);

// The General MIDI resets as a song sends them, on an instance that has left the start program: an
// untimed block first loads "Saw" into channels 1 to 4 and a kit into channel 3 and moves a few
// values, so that each timed block's resets have a program to undo. `resets` > 0: that many resets
// (GM System On and GS reset by turns) at the block's start; 0: one GM System On, one GS reset and
// one program change with its bank select, spread over the block. ms_per_block is the CPU time of
// one timed block.
constexpr uint8_t kGMSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
constexpr uint8_t kGSReset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
void BM_ResetBlock(benchmark::State& state) {
    const int resets = static_cast<int>(state.range(0));
    tEngineRig rig;
    rig.blocks(8192);
    const auto leaveTheStart = [&] {
        for (int ch = 0; ch < 4; ++ch)
            rig.programChange(0, ch, 127, ch == 2 ? kKitCategory : kMelodyCategory,
                              ch == 2 ? 0 : kSawProgram);
        rig.midi(0, 0xB0, 7, 90);
        rig.midi(0, 0xB1, 10, 20);
        rig.midi(0, 0x90, 60, 100);
        rig.block();
        rig.set(-1, "Master.Volume", 0.5f);
        rig.set(1, "Chan.Transpose", 0.75f);
        rig.set(3, "Chan.Volume", 0.2f);
    };
    const auto sysex = [&](int32_t offset, bool gm) {
        if (gm)
            rig.events.addSysex(offset, kGMSystemOn, sizeof kGMSystemOn);
        else
            rig.events.addSysex(offset, kGSReset, sizeof kGSReset);
    };

    tCpuMeter cpu;
    allocationCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        leaveTheStart();
        if (resets > 0) {
            for (int k = 0; k < resets; ++k)
                sysex(0, k % 2 == 0);
        } else {
            sysex(0, true);
            sysex(kBlock / 4, false);
            rig.programChange(kBlock / 2, 1, 127, kMelodyCategory, kSawProgram);
            rig.midi(kBlock / 2, 0x91, 60, 100);
        }
        state.ResumeTiming();
        rig.block(&cpu);
    }
    report(state, cpu, static_cast<double>(state.iterations()) * kBlock);
    state.counters["ms_per_block"] = 1e3 * cpu.seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ResetBlock)->ArgName("resets")->Arg(0)->Arg(1)->Arg(1000);

// Plays `song` and `tailSeconds` after its end through the rig once per iteration, with the
// command-line host's event cursor and time information, and reports the CPU time; `afterBlock`
// runs after every block. The whole pass is timed as one stretch, the host's cursor and
// `afterBlock` with it (a few loads per block): the thread's CPU clock is a system call here,
// and read around every block of 32 samples it would cost a third as much as the blocks.
template <class AfterBlock>
void playSong(benchmark::State& state, tEngineRig& rig, const MidiSong& song, double tailSeconds,
              AfterBlock&& afterBlock) {
    SongCursor cursor(song, kSampleRate);
    const auto frames = static_cast<int64_t>((song.lengthSeconds + tailSeconds) * kSampleRate);
    const int32_t block = rig.blockSize;
    tCpuMeter cpu;
    allocationCount = 0;
    for (auto _ : state) {
        cursor.rewind();
        cpu.time([&] {
            for (int64_t position = 0; position < frames; position += block) {
                cursor.blockEvents(position, block, rig.events);
                rig.host.setTransport(position, song.tempo, position == 0);
                rig.block();
                afterBlock();
            }
        });
    }
    const double samples = static_cast<double>(state.iterations()) * static_cast<double>(frames);
    report(state, cpu, samples);
    state.counters["audio_seconds"] = static_cast<double>(frames) / kSampleRate;
    state.counters["cpu_ms_per_audio_second"] = 1e3 * cpu.seconds / (samples / kSampleRate);
}

// The whole demo song and a second of its tail per iteration.
void BM_DemoSong(benchmark::State& state) {
    MidiSong song;
    std::string error;
    if (!loadMidiFile(ONDRIX_DEMO_SONG, song, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    tEngineRig rig;
    playSong(state, rig, song, 1.0, [] {});
}
BENCHMARK(BM_DemoSong)->Unit(benchmark::kMillisecond);

// `song` and two seconds of its tail per iteration on the sound set of the build's data folder, in
// blocks of state.range(0) samples; every channel is switched on first, as a General MIDI player
// has them. Besides the CPU time it reports the voices sounding after each block: the most and the
// mean.
void playGeneralMidi(benchmark::State& state, const MidiSong& song, tEditorObject editor) {
    tEngineRig rig(true, static_cast<int32_t>(state.range(0)), editor);
    for (int ch = 0; ch < kChannels; ++ch)
        rig.set(ch, "Chan.On/off", 1.0f);
    rig.block();
    int peakVoices = 0;
    double voiceBlocks = 0.0;
    double blocks = 0.0;
    playSong(state, rig, song, 2.0, [&] {
        const int voices = rig.voices();
        peakVoices = std::max(peakVoices, voices);
        voiceBlocks += voices;
        blocks += 1.0;
    });
    state.counters["voices_peak"] = peakVoices;
    state.counters["voices_mean"] = blocks > 0.0 ? voiceBlocks / blocks : 0.0;
}

// The General MIDI arrangement (tools/gmsong).
bool readGeneralMidiSong(benchmark::State& state, MidiSong& song) {
    const std::vector<uint8_t> bytes = gmSongFile();
    std::string error;
    if (readMidiFile(bytes.data(), bytes.size(), song, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void BM_GeneralMidiSong(benchmark::State& state) {
    MidiSong song;
    if (readGeneralMidiSong(state, song)) playGeneralMidi(state, song, tEditorObject::none);
}
// The block of 512 samples carries the goal; the others show where small blocks cost more.
constexpr int kSongBlocks[] = {32, 64, 256, 512, 1024};
constexpr int kSongGoalBlock = 512;
BENCHMARK(BM_GeneralMidiSong)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("block")
    ->Arg(kSongBlocks[0])
    ->Arg(kSongBlocks[1])
    ->Arg(kSongBlocks[2])
    ->Arg(kSongBlocks[3])
    ->Arg(kSongBlocks[4]);

// The arrangement as the loaded plug-in renders it, with its editor object.
void BM_PluginGeneralMidiSong(benchmark::State& state) {
    MidiSong song;
    if (readGeneralMidiSong(state, song)) playGeneralMidi(state, song, tEditorObject::asHostsLoadIt);
}
BENCHMARK(BM_PluginGeneralMidiSong)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("block")
    ->Arg(32)
    ->Arg(kSongGoalBlock);

// A light song: 16 bars of a piano piece at 84 beats per minute (about 46 s) on the General MIDI
// piano, the left hand on channel 1 (a broken chord twice a bar, the second an octave up, each note
// held to the end of the bar), the right hand on channel 2 (a tune of eighth notes and longer ones).
// About 7 voices sound on the mean and 11 at most, releases included.
std::vector<uint8_t> pianoSongFile() {
    constexpr int quarter = 480, eighth = quarter / 2, bar = 4 * quarter, bars = 16;
    // Each bar's chord (root and the notes above it, low C to B) and the tune's eight steps,
    // keys above middle C (0: a rest, which lets the note before it ring on).
    const int chords[4][4] = {{48, 55, 60, 64}, {45, 52, 57, 60}, {41, 48, 53, 57}, {43, 50, 55, 59}};
    const int tunes[4][8] = {{76, 0, 74, 72, 74, 76, 76, 0},
                             {72, 0, 71, 69, 71, 72, 0, 0},
                             {69, 72, 77, 0, 76, 74, 72, 0},
                             {71, 74, 79, 0, 77, 74, 71, 0}};
    std::vector<tSmfTrack> tracks;
    tracks.emplace_back("Ondrix piano piece");
    tracks.back().tempoAndMeter(84.0);
    for (int hand = 0; hand < 2; ++hand) {
        tSmfTrack& track = tracks.emplace_back(hand == 0 ? "Left hand" : "Right hand");
        track.control(0, hand, 0, 0); // bank select: General MIDI
        track.control(0, hand, 32, 0);
        track.program(0, hand, 0); // Acoustic Grand Piano
        track.control(0, hand, 7, hand == 0 ? 90 : 105);
        track.control(0, hand, 10, hand == 0 ? 54 : 74);
        track.control(0, hand, 91, 40);
        for (int b = 0; b < bars; ++b) {
            const int start = b * bar;
            if (hand == 0) {
                const int(&chord)[4] = chords[b % 4];
                for (int half = 0; half < 2; ++half)
                    for (int k = 0; k < 4; ++k) {
                        const int tick = start + half * 2 * quarter + k * eighth;
                        track.note(0, chord[k] + 12 * half, 72 - 6 * (k % 2), tick, start + bar - tick);
                    }
                continue;
            }
            const int(&tune)[8] = tunes[(b / 2 + b % 2) % 4];
            for (int k = 0; k < 8; ++k) {
                if (!tune[k]) continue;
                int length = eighth;
                while (k + length / eighth < 8 && !tune[k + length / eighth])
                    length += eighth;
                track.note(1, tune[k], 96 - 10 * (k % 2), start + k * eighth, length);
            }
        }
    }
    return smfFile(tracks, quarter, bars * bar);
}

void BM_PluginPianoSong(benchmark::State& state) {
    const std::vector<uint8_t> bytes = pianoSongFile();
    MidiSong song;
    std::string error;
    if (!readMidiFile(bytes.data(), bytes.size(), song, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    playGeneralMidi(state, song, tEditorObject::asHostsLoadIt);
}
BENCHMARK(BM_PluginPianoSong)->Unit(benchmark::kMillisecond)->ArgName("block")->Arg(kSongGoalBlock);

// The goals, and what the run measured against them -------------------------------------------------

// A voice case that carries a goal, and its goal in ns per voice-sample on each path (0: none).
struct tVoiceGoal {
    const char* what;
    const char* family;
    const char* arguments;
    double goalNs[3]; // scalar, SSE2, AVX2
};
constexpr tVoiceGoal kVoiceGoals[] = {
    {"melody voice, 128 voices, one step per sample",
     "BM_MelodyVoices",
     "/voices:128/lowest_key:6",
     {0, 6, 3}},
    {"melody voice, 128 voices, C2 to D#7", "BM_MelodyVoices", "/voices:128/lowest_key:36", {0, 0, 8}},
    {"drum voice, 128 voices", "BM_DrumVoices", "/voices:128", {0, 0, 3}},
};
// How the cost of a voice grows with the voices: the cases of the default path, without a goal.
constexpr int kGrowthVoices[] = {16, 128, 256, 512, 1024};
constexpr double kNotesGoalNs = 10.0;
constexpr double kIdleGoalNsPerFrame = 26.0;
// 0.8 % of a core: 8 ms of CPU per second of audio.
constexpr double kSongGoalMs = 8.0;
// The same through the plug-in as a host loads it.
constexpr double kPluginSongGoalMs = 9.0;
// The arrangement's cost per sample through the plug-in in blocks of 32 at most this many times
// that in blocks of 512.
constexpr double kSmallBlockGoal = 1.15;
// The cases whose blocks load no patch, so that they allocate nothing.
bool allocatesNothing(const std::string& benchmark) {
    for (const char* family : {"BM_IdleBlock", "BM_MelodyVoices", "BM_DrumVoices", "BM_SustainedNotes"})
        if (benchmark.rfind(family, 0) == 0) return true;
    return false;
}

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A ratio with two decimals near 1, where one would hide a miss of a few percent.
std::string ratio(double value) {
    return formatted(value < 1.495 ? "%.2fx" : "%.1fx", value);
}

std::string againstGoal(double figure, double goal) {
    return figure <= goal ? "met" : ratio(figure / goal) + " the goal";
}

// What rendering voices side by side gains over one voice at a time in the same case.
std::string sideBySide(tVoiceLanes lanes, double ns, const double* scalarNs) {
    if (lanes == tVoiceLanes::scalar) return "one voice at a time";
    if (!scalarNs) return "";
    const std::string path = voiceLanesName(lanes);
    if (ratio(*scalarNs / ns) == "1.00x") return path + " as fast as one voice at a time";
    return ns <= *scalarNs ? path + " " + ratio(*scalarNs / ns) + " faster than one voice at a time"
                           : path + " " + ratio(ns / *scalarNs) + " slower than one voice at a time";
}

// Shows every run on the library's own display (as --benchmark_format asks) and keeps the counters of
// each case: the median where repetitions ran, else the run itself. After the run it prints a table of
// the goals with the figures of the cases that ran.
class tGoalsReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override { return display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        display->ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median)) continue;
            tFigures& figures = results[run.run_name.str()];
            if (figures.median && !median) continue;
            figures.median = median;
            for (const auto& [name, counter] : run.counters)
                figures.counters[name] = counter.value;
        }
    }
    void Finalize() override { display->Finalize(); }

    // Plain text on standard output, after the console display (never inside another format's).
    void printGoals() const {
        if (!dynamic_cast<benchmark::ConsoleReporter*>(display)) return;
        std::vector<std::vector<std::string>> rows = {
            {"case", "path", "measured", "goal", "against the goal", "side by side"}};
        const std::string defaultPath = voiceLanesName(defaultLanes);
        for (const tVoiceGoal& goal : kVoiceGoals) {
            const double* scalar =
                figure(caseName(goal.family, tVoiceLanes::scalar, goal.arguments), "ns_per_voice_sample");
            for (tVoiceLanes lanes : kAllLanes) {
                const double* ns =
                    figure(caseName(goal.family, lanes, goal.arguments), "ns_per_voice_sample");
                if (!ns) continue;
                const double goalNs = goal.goalNs[static_cast<int>(lanes)];
                rows.push_back({goal.what, voiceLanesName(lanes), formatted("%.1f ns", *ns),
                                goalNs > 0 ? formatted("%.0f ns", goalNs) : "none",
                                goalNs > 0 ? againstGoal(*ns, goalNs) : "", sideBySide(lanes, *ns, scalar)});
            }
        }
        for (const int voices : kGrowthVoices) {
            const std::string count = "/voices:" + std::to_string(voices);
            if (const double* ns = figure("BM_MelodyVoices" + count + "/lowest_key:6", "ns_per_voice_sample"))
                rows.push_back({"melody voice, " + std::to_string(voices) + " voices, one step per sample",
                                defaultPath, formatted("%.1f ns", *ns), "none", "", ""});
        }
        for (const int voices : kGrowthVoices)
            if (const double* ns =
                    figure("BM_DrumVoices/voices:" + std::to_string(voices), "ns_per_voice_sample"))
                rows.push_back({"drum voice, " + std::to_string(voices) + " voices", defaultPath,
                                formatted("%.1f ns", *ns), "none", "", ""});
        if (const double* ns = figure("BM_SustainedNotes", "ns_per_note_sample"))
            rows.push_back({"16 held notes of a sustained patch, 16 channels", defaultPath,
                            formatted("%.1f ns per note-sample", *ns), formatted("%.0f ns", kNotesGoalNs),
                            againstGoal(*ns, kNotesGoalNs), ""});
        if (const double* ns = figure("BM_IdleBlock", "ns_per_frame"))
            rows.push_back({"16 channels on, no voice", defaultPath, formatted("%.1f ns per frame", *ns),
                            formatted("%.0f ns per frame", kIdleGoalNsPerFrame),
                            againstGoal(*ns, kIdleGoalNsPerFrame), ""});
        const auto songMs = [&](const char* family, int block) {
            return figure(std::string(family) + "/block:" + std::to_string(block), "cpu_ms_per_audio_second");
        };
        const auto songCost = [&](const char* family, const std::string& what, double goal) {
            if (const double* ms = songMs(family, kSongGoalBlock))
                rows.push_back({what + ", CPU per second of audio", defaultPath,
                                formatted("%.1f ms", *ms) + formatted(" (%.1f %%)", *ms / 10.0),
                                goal > 0 ? formatted("%.0f ms", goal) : "none",
                                goal > 0 ? againstGoal(*ms, goal) : "", ""});
        };
        songCost("BM_GeneralMidiSong", "General MIDI arrangement", kSongGoalMs);
        songCost("BM_PluginGeneralMidiSong", "arrangement through the plug-in", kPluginSongGoalMs);
        songCost("BM_PluginPianoSong", "piano piece through the plug-in", 0.0);
        // Every other block size against 512; the goal is on blocks of 32 through the plug-in.
        const auto smallBlocks = [&](const char* family, const std::string& what, double goal) {
            const double* base = songMs(family, kSongGoalBlock);
            if (!base) return;
            for (const int block : kSongBlocks) {
                const double* ms = songMs(family, block);
                if (block == kSongGoalBlock || !ms) continue;
                const double times = *ms / *base;
                const bool withGoal = goal > 0 && block == kSongBlocks[0];
                rows.push_back(
                    {what + ", cost per sample in blocks of " + std::to_string(block) + " against 512",
                     defaultPath, ratio(times) + formatted(" (%.1f ms)", *ms),
                     withGoal ? ratio(goal) : "none", withGoal ? againstGoal(times, goal) : "", ""});
            }
        };
        smallBlocks("BM_GeneralMidiSong", "arrangement", 0.0);
        smallBlocks("BM_PluginGeneralMidiSong", "arrangement through the plug-in", kSmallBlockGoal);
        // The most that one block of those cases allocated, and where.
        double most = -1.0;
        std::string mostCase;
        for (const auto& [name, figures] : results) {
            const auto allocations = figures.counters.find("allocations");
            if (!allocatesNothing(name) || allocations == figures.counters.end() ||
                allocations->second <= most)
                continue;
            most = allocations->second;
            mostCase = name;
        }
        if (most >= 0.0)
            rows.push_back({"allocations per block (idle, melody and drum cases)", "", formatted("%g", most),
                            "0", most == 0.0 ? "met" : "missed in " + mostCase, ""});
        if (rows.size() > 1) printTable(rows);
    }

private:
    struct tFigures {
        bool median = false;
        std::map<std::string, double> counters;
    };

    const double* figure(const std::string& benchmark, const char* counter) const {
        const auto found = results.find(benchmark);
        if (found == results.end()) return nullptr;
        const auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? nullptr : &value->second;
    }

    static void printTable(const std::vector<std::vector<std::string>>& rows) {
        std::vector<size_t> widths(rows[0].size(), 0);
        for (const auto& row : rows)
            for (size_t k = 0; k < row.size(); ++k)
                widths[k] = std::max(widths[k], row[k].size());
        size_t width = 2 * (widths.size() - 1);
        for (size_t w : widths)
            width += w;
        std::printf("\nGoals (release build), the median where repetitions ran:\n");
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            for (size_t k = 0; k < rows[r].size(); ++k)
                line += rows[r][k] + std::string(widths[k] - rows[r][k].size() + 2, ' ');
            line.erase(line.find_last_not_of(' ') + 1);
            std::printf("%s\n", line.c_str());
            if (r == 0) std::printf("%s\n", std::string(width, '-').c_str());
        }
        std::fflush(stdout);
    }

    // The library's display reporter, which the library keeps.
    benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
    std::map<std::string, tFigures> results;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tGoalsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printGoals();
    benchmark::Shutdown();
    return 0;
}
