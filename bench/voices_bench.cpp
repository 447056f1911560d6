// Cost of the voice control work: note bursts through noteOn against the instrument's voice limit,
// and the envelopes and the LFO per sub-block. The instrument is built as a host builds it, with
// its folders in a temporary folder that holds the default sound set.

#include "bench/benchHost.h"
#include "instrument/Ondrix.h"
#include "instrument/voices/envelopes.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/allocationCounter.h"
#include "tests/support/tempFolder.h"
#include "tools/soundset/soundSet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 16;
constexpr int kBurst = 256;
constexpr int kVoices = 128;
constexpr float kSampleRate = 48000.0f;

// One instrument for every benchmark of the run, its folders in a temporary folder with the
// default sound set.
Ondrix& instrument() {
    static tTempFolder folders;
    static tBenchHost host;
    static Ondrix* engine = [] {
        if (writeSoundSet(folders.file("app/Kestrova/Ondrix")) != 0 ||
            !host.loadLinked(&vstEnterPlugin, "Ondrix"))
            std::abort();
        // Closed before the process's static objects go: registered after the instance has built
        // the ones it uses, this runs before their destructors.
        std::atexit([] { host.unload(); });
        auto* e = static_cast<Ondrix*>(static_cast<AudioEffect*>(host.effect()->object));
        e->setSampleRate(kSampleRate);
        return e;
    }();
    return *engine;
}

// Sixteen polyphonic melody channels on two oscillators each, under the limit of 128 voices.
void prepareChannels(Ondrix& e) {
    e.allSoundOff(-1, true);
    e.stateLive.masterVoiceLimit = kVoices;
    for (int ch = 0; ch < numChannels; ++ch) {
        tChanState& c = e.stateLive.chan[ch];
        c.on = true;
        c.mode = 0;
        c.voiceLimit = 16;
        c.melody.keyLow = c.melody.velLow = 0;
        c.melody.keyHigh = c.melody.velHigh = 127;
        e.getWavetableID(1 + ch % 5, &c.melody.osc[0].wave);
        e.getWavetableID(1 + (ch + 2) % 5, &c.melody.osc[1].wave);
    }
}

// 256 note-ons over every channel while the instrument holds its 128 voices and many fading ones:
// the master-limit walk passes the fading voices on every note. The state before each burst is the
// same: one burst untimed first, then the timed one.
void BM_NoteBurst(benchmark::State& state) {
    Ondrix& e = instrument();
    std::mt19937 random(7);
    std::vector<int> keys(kBurst), chans(kBurst);
    for (int i = 0; i < kBurst; ++i) {
        keys[static_cast<size_t>(i)] = 24 + static_cast<int>(random() % 84);
        chans[static_cast<size_t>(i)] = static_cast<int>(random() % numChannels);
    }
    const auto burst = [&] {
        for (int i = 0; i < kBurst; ++i)
            e.noteOn(chans[static_cast<size_t>(i)], chans[static_cast<size_t>(i)],
                     keys[static_cast<size_t>(i)], 100, false, false, 0, -1);
    };
    double slowest = 0.0;
    double total = 0.0;
    long bursts = 0;
    allocationCount = 0;
    for (auto _ : state) {
        prepareChannels(e);
        burst();
        countAllocations = true;
        const auto start = std::chrono::steady_clock::now();
        burst();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        countAllocations = false;
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
        total += seconds;
        ++bursts;
    }
    state.counters["mean_us"] = total / static_cast<double>(bursts) * 1e6;
    state.counters["max_us"] = slowest * 1e6;
    state.counters["allocations"] = static_cast<double>(allocationCount.load());
    state.counters["voices_in_order"] = e.voiceOrderCount;
    e.allSoundOff(-1, true);
}
BENCHMARK(BM_NoteBurst)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The control work of 128 melody voices for one sub-block: both envelopes stepped and summed over
// the sub-block's samples, and the LFO of the eight channels they play on.
void BM_VoiceControl(benchmark::State& state) {
    Ondrix& e = instrument();
    constexpr int kChannels = 8;
    for (int ch = 0; ch < kChannels; ++ch) {
        tMelodyChan& m = e.stateLive.chan[ch].melody;
        m.lfoWave = ch % 10;
        m.lfoRate = 0.4f;
        m.lfoLevel = 0.5f;
        m.lfoDelayPos = 1.0;
    }
    tEnvADSR amp{0.2f, 0.3f, 0.6f, 0.3f};
    tEnvADSR filter{0.1f, 0.4f, 0.3f, 0.4f};
    std::vector<tEnvFollower> ampEnv(kVoices), filterEnv(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        // Voices spread over every segment.
        const int32_t segment = 1 + v % 3;
        ampEnv[static_cast<size_t>(v)] = {segment == 3 ? envRelease : segment, 128.0, 0.5f, 0.0f, 0.5f};
        filterEnv[static_cast<size_t>(v)] = {segment, 128.0, 0.5f, 0.0f, 0.5f};
    }
    for (auto _ : state) {
        double ampRates[numEnvRates];
        double filterRates[numEnvRates];
        envRates(amp, kBlock, kSampleRate, ampRates);
        envRates(filter, kBlock, kSampleRate, filterRates);
        float lfo = 0.0f;
        for (int ch = 0; ch < kChannels; ++ch)
            lfo += e.lfoProcess(ch, kBlock).end;
        for (int v = 0; v < kVoices; ++v) {
            tEnvFollower& a = ampEnv[static_cast<size_t>(v)];
            tEnvFollower& f = filterEnv[static_cast<size_t>(v)];
            envADSRProcess(&amp, &a, ampRates, kBlock);
            envADSRProcess(&filter, &f, filterRates, kBlock);
            for (int k = 0; k < kBlock; ++k)
                a.level = std::max(a.level + a.step, 0.0f);
            f.level = std::clamp(f.level + f.step * kBlock, 0.0f, 1.0f);
            // A finished voice starts again, so that every segment keeps its share.
            if (a.state == envRelease && a.position <= 0.0) a = {envAttack, 0.0, 0.0f, 0.0f, 0.0f};
        }
        benchmark::DoNotOptimize(lfo);
        benchmark::DoNotOptimize(ampEnv.data());
    }
    state.SetItemsProcessed(state.iterations() * kVoices * kBlock);
}
BENCHMARK(BM_VoiceControl);

} // namespace
