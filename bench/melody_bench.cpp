// Cost of the melody renderer: sustained voices through whole audio blocks, and the worst block with
// note events on top. The instrument is built as a host builds it, with its folders in a temporary
// folder that holds the default sound set and the bench's own waves; inserts, sends and the
// editor are off.

#include "bench/benchHost.h"
#include "instrument/Ondrix.h"
#include "instrument/files/config.h"
#include "instrument/state/paramSpace.h"
#include "instrument/syncConfig.h"
#include "platform/vst24/VstEventList.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/allocationCounter.h"
#include "tests/support/tempFolder.h"
#include "tools/soundset/soundSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr int32_t kBlock = 512;
constexpr double kSeconds = 10.0;
constexpr int kChannelVoices = 64; // a channel's limit
constexpr int kLowestNote = 36;

// Waves that need exactly n oscillator steps per output sample from their root key up: one cycle of
// 100 frames recorded at n x 44.1 kHz with its root at the lowest note played. Two each, for the two
// oscillators: a saw and a square, both looped.
std::vector<tSampleData> benchSamples() {
    std::vector<tSampleData> samples;
    for (const int n : {1, 2, 8})
        for (const bool square : {false, true}) {
            std::vector<int16_t> frames(100);
            for (int k = 0; k < 100; ++k)
                frames[k] = static_cast<int16_t>(square ? (k < 50 ? 20000 : -20000) : 400 * k - 20000);
            samples.push_back({static_cast<uint32_t>(n * 44100), 1, frames});
        }
    return samples;
}

std::vector<tWavetableData> benchWaves() {
    std::vector<tWavetableData> waves;
    for (int16_t s = 0; s < 6; ++s)
        waves.push_back({"Bench " + std::to_string(s), 1, {{1, s, kLowestNote, 127}}});
    return waves;
}

// The wave number of the bench wave for n steps and oscillator osc.
int benchWave(int n, int osc) {
    const int row = n == 1 ? 0 : n == 2 ? 1 : 2;
    return 2 * 128 + 1 + 2 * row + osc;
}

struct tBench {
    tBenchHost host;
    Ondrix* engine = nullptr;
    AEffect* plugin = nullptr;
    std::vector<std::vector<float>> buffers = std::vector<std::vector<float>>(4, std::vector<float>(kBlock));
    float* outputs[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};

    void block() { plugin->processReplacing(plugin, nullptr, outputs, kBlock); }
};

// One instrument for every benchmark of the run, its folders in a temporary folder.
tBench& bench() {
    static tTempFolder folders;
    static tBench b;
    static bool built = [] {
        const std::string folder = folders.file("app/Kestrova/Ondrix/");
        if (writeSoundSet(folder) != 0 ||
            writeBankFile((folder + "001 Bench.smp").c_str(), sampleBankImage(benchSamples())) != 0 ||
            writeBankFile((folder + "002 Bench.wvt").c_str(),
                          wavetableBankImage(kWavetableMelody, benchWaves())) != 0 ||
            !b.host.loadLinked(&vstEnterPlugin, "Ondrix"))
            std::abort();
        // Closed before the process's static objects go: registered after the instance has built
        // the ones it uses, this runs before their destructors.
        std::atexit([] { b.host.unload(); });
        b.plugin = b.host.effect();
        b.engine = static_cast<Ondrix*>(static_cast<AudioEffect*>(b.plugin->object));
        b.host.dispatch(effOpen);
        b.host.dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
        b.host.dispatch(effSetBlockSize, 0, kBlock);
        b.host.dispatch(effMainsChanged, 0, 1);
        return true;
    }();
    (void)built;
    return b;
}

void setLocal(Ondrix& e, int ch, int local, float value) {
    e.setParam(prm::chanIndex(ch, local), value);
}

// Local indices of the settings the benchmarks change.
constexpr int localOn = 18;
constexpr int localVoiceLimit = 22;
constexpr int localSendReverb = 26;
constexpr int localKeyLow = 698;
constexpr int localKeyHigh = 699;
constexpr int localVelocityLow = 700;
constexpr int localVelocityHigh = 701;
constexpr int localWave1 = 712;
constexpr int localWave2 = 713;
constexpr int localSlope = 720;

// Channels of 64 voices each (fewer for fewer voices), both oscillators playing the waves of n steps,
// the filter of the given slope; every other channel off, no inserts, no sends.
void prepare(int voices, int n, int slope) {
    Ondrix& e = *bench().engine;
    {
        kavoSyncScope hold(syncConfig);
        config.subVoices = static_cast<uint8_t>(n);
    }
    e.allSoundOff(-1, false);
    e.setParam(3, 1.0f); // "Master.Voice Limit": 1,024
    e.setParam(4, 0.0f); // "Master.IFX.On/off"
    e.setParam(7, 0.0f); // "SFX.Chorus.On/off"
    e.setParam(8, 0.0f); // "SFX.Reverb.On/off"
    const int channels = (voices + kChannelVoices - 1) / kChannelVoices;
    for (int ch = 0; ch < numChannels; ++ch) {
        const bool on = ch < channels;
        e.setParam(prm::chanIndex(ch, 17), 0.0f); // "Chan.Mode": melody
        setLocal(e, ch, localOn, on ? 1.0f : 0.0f);
        if (!on) continue;
        setLocal(e, ch, localVoiceLimit, 1.0f); // 64 voices
        // Every key and velocity: a channel that was a drum channel keeps other ranges.
        setLocal(e, ch, localKeyLow, 0.0f);
        setLocal(e, ch, localKeyHigh, 1.0f);
        setLocal(e, ch, localVelocityLow, 0.0f);
        setLocal(e, ch, localVelocityHigh, 1.0f);
        setLocal(e, ch, localSendReverb, 0.0f);
        setLocal(e, ch, localWave1, static_cast<float>(benchWave(n, 0)) / 16384.0f);
        setLocal(e, ch, localWave2, static_cast<float>(benchWave(n, 1)) / 16384.0f);
        setLocal(e, ch, localSlope, slope == 1 ? 0.0f : 1.0f);
    }
    // The smoothed settings reach their values before any note.
    for (int k = 0; k < 16; ++k)
        bench().block();
    for (int v = 0; v < voices; ++v) {
        const int ch = v / kChannelVoices;
        e.noteOn(ch, ch, kLowestNote + v % kChannelVoices, 100, false, false, 0, -1);
    }
}

int sounding() {
    int count = 0;
    for (const tChanState& chan : bench().engine->stateLive.chan)
        count += chan.voiceCount;
    return count;
}

// Sustained voices for ten seconds of 44.1 kHz audio in blocks of 512 samples.
void BM_MelodyVoices(benchmark::State& state) {
    const auto voices = static_cast<int>(state.range(0));
    const auto n = static_cast<int>(state.range(1));
    const auto slope = static_cast<int>(state.range(2));
    prepare(voices, n, slope);
    if (sounding() != voices) {
        state.SkipWithError("not every voice sounds");
        return;
    }
    const int blocks = static_cast<int>(kSeconds * kSampleRate / kBlock);
    for (auto _ : state) {
        for (int k = 0; k < blocks; ++k)
            bench().block();
        benchmark::ClobberMemory();
    }
    if (sounding() != voices) state.SkipWithError("voices ended while rendering");
    const double voiceSamples = static_cast<double>(voices) * blocks * kBlock;
    state.SetItemsProcessed(static_cast<int64_t>(voiceSamples) * state.iterations());
    state.counters["ns_per_voice_sample"] = benchmark::Counter(
        voiceSamples * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["RTF"] = benchmark::Counter(static_cast<double>(blocks) * kBlock / kSampleRate,
                                               benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel(std::to_string(voices) + " voices, n=" + std::to_string(n) + ", " +
                   (slope == 1 ? "12dB" : "24dB"));
}

BENCHMARK(BM_MelodyVoices)
    ->ArgsProduct({{1, 16, 64, 128}, {1, 2, 8}, {1, 2}})
    ->Args({1024, 1, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 128 voices on two channels and 64 note-on events in every block of 512 samples, spread over the
// block in the host's event list; every note takes the place of a sounding voice, which fades. The
// host's list is built before the timed span, which holds the hand-over and the block. Reports the
// longest block, the 99th percentile and the heap allocations of all timed blocks.
void BM_WorstBlock(benchmark::State& state) {
    prepare(128, 1, 2);
    tBench& b = bench();
    VstEventList events;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    long allocated = 0;
    int next = 0;
    for (auto _ : state) {
        events.clear();
        for (int k = 0; k < 64; ++k, ++next) {
            const uint8_t bytes[3] = {static_cast<uint8_t>(0x90 | (next % 2)),
                                      static_cast<uint8_t>(kLowestNote + next % 61), 100};
            events.addMidi(k * (kBlock / 64), bytes, 3);
        }
        VstEvents* list = events.list();
        allocationCount = 0;
        countAllocations = true;
        const auto start = std::chrono::steady_clock::now();
        b.host.dispatch(effProcessEvents, 0, 0, list);
        b.block();
        const auto end = std::chrono::steady_clock::now();
        countAllocations = false;
        allocated += allocationCount;
        const double seconds = std::chrono::duration<double>(end - start).count();
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(times.begin(), times.end());
    const double longest = times.back();
    const double p99 = times[times.size() * 99 / 100];
    state.counters["max_block_ms"] = longest * 1e3;
    state.counters["p99_block_ms"] = p99 * 1e3;
    state.counters["budget_share"] = longest / (kBlock / kSampleRate);
    state.counters["allocations"] = static_cast<double>(allocated);
    state.counters["voices"] = sounding();
}

BENCHMARK(BM_WorstBlock)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
