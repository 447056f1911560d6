// Cost of the effects per engine sub-block: 16 stereo samples at 48 kHz. An insert effect is
// driven in the engine's order (sample rate, tempo, position, parameters, process), a send effect
// as the engine drives its bus (the sample rate once, then parameters and process).

#include "dsp/lookupTables.h"
#include "effects/CIFX.h"
#include "effects/effectSlots.h"
#include "effects/efxTables.h"
#include "effects/ifxFactory.h"
#include "effects/ifxType.h"
#include "effects/sends.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

constexpr int kBlock = 16;
constexpr float kSampleRate = 48000.0f;
constexpr double kTempo = 120.0;

void prepareTables() {
    static const bool ready = [] {
        buildLookupTables();
        efxInit();
        return true;
    }();
    (void)ready;
}

// One second of a 220 Hz tone, fed again block after block.
std::vector<float> oneSecondTone() {
    std::vector<float> tone(static_cast<size_t>(kSampleRate));
    for (size_t n = 0; n < tone.size(); ++n)
        tone[n] =
            0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 220.0f * static_cast<float>(n) / kSampleRate);
    return tone;
}

// Blocks in `seconds` of audio.
int blocksIn(double seconds) {
    return static_cast<int>(seconds * kSampleRate / kBlock);
}

// Times one block per iteration: `runBlock` fills `left` and `right` and processes them.
template <class Run>
void timeBlocks(benchmark::State& state, Run& runBlock, float (&left)[kBlock], float (&right)[kBlock]) {
    for (auto _ : state) {
        runBlock();
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    // Time per stereo sample.
    state.counters["per_sample"] = benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

// The parameter whose coefficients a kind derives once per call from a smoothed value (a
// cutoff's tangent); the benchmark moves it every call so that work is counted. -1: none.
int perCallParam(int type) {
    switch (type) {
    case 2:
    case 3:
        return 0; // CUT
    case 9:
    case 10:
    case 11:
        return 1; // TONE
    default:
        return -1;
    }
}

void BM_InsertEffect(benchmark::State& state) {
    prepareTables();
    tIFX slot;
    slot.on = true;
    slot.param[0] = 0.7f;
    slot.param[1] = 0.4f;
    slot.param[2] = 0.6f;
    _setIFX(&slot, static_cast<int>(state.range(0)));
    CIFX& fx = *slot.effect;
    const int moved = perCallParam(slot.type);

    const std::vector<float> tone = oneSecondTone();

    float left[kBlock];
    float right[kBlock];
    size_t pos = 0;
    double ppq = 0.0;
    long call = 0;
    const auto runBlock = [&] {
        for (int k = 0; k < kBlock; ++k)
            left[k] = right[k] = tone[pos + static_cast<size_t>(k)];
        if (moved >= 0) slot.param[moved] = (call & 1) ? 0.3f : 0.7f;
        fx.setSampleRate(kSampleRate);
        fx.setBPM(kTempo);
        fx.setPPQ(ppq);
        fx.setParamValue(slot.param);
        fx.process(left, right, kBlock);
        pos = (pos + kBlock) % tone.size();
        ppq += kBlock * kTempo / 60.0 / kSampleRate;
        ++call;
    };
    // Two seconds first: the smoothed values settle and delay lines are allocated and filled.
    for (int n = 0; n < blocksIn(2.0); ++n)
        runBlock();

    timeBlocks(state, runBlock, left, right);
    delete slot.effect;
}

// What a send bus carries while the effect is timed.
enum class tSendInput {
    tone, // a steady tone
    // The first minute of silence after the tone, on average. The reverb's tail falls through
    // the range of denormal numbers on its way to zero (at these values some 35 to 45 seconds
    // after the tone), which costs many times the usual work per sample unless the audio thread
    // flushes them to zero.
    tail,
    tailFlushed, // the same with denormal numbers flushed to zero and taken as zero
};

template <class Kind> void BM_SendEffect(benchmark::State& state, tSendInput input) {
    prepareTables();
    Kind fx;
    // Chorus: Rate, Width, Spread, Level; reverb: Pre-delay, Time, Tone, Level.
    const float values[4] = {0.3f, 0.6f, 0.7f, 0.8f};
#if defined(__SSE2__)
    const unsigned savedCsr = _mm_getcsr();
    if (input == tSendInput::tailFlushed) _mm_setcsr(savedCsr | 0x8040u); // flush to zero, denormals are zero
#endif

    fx.init();
    fx.setSampleRate(kSampleRate);
    const std::vector<float> tone = oneSecondTone();
    float left[kBlock];
    float right[kBlock];
    size_t pos = 0;
    bool silent = false;
    const auto runBlock = [&] {
        for (int k = 0; k < kBlock; ++k)
            left[k] = right[k] = silent ? 0.0f : tone[pos + static_cast<size_t>(k)];
        fx.setParamValue(values);
        fx.process(left, right, kBlock);
        pos = (pos + kBlock) % tone.size();
    };
    // Two seconds of tone: the smoothed values settle and the lines fill.
    for (int n = 0; n < blocksIn(2.0); ++n)
        runBlock();
    silent = input != tSendInput::tone;

    timeBlocks(state, runBlock, left, right);
#if defined(__SSE2__)
    _mm_setcsr(savedCsr);
#endif
}

// One case per type number, named after its kind so that --benchmark_filter can pick kinds.
const bool registered = [] {
    for (int type = ifxSFilter12; type < numIFXTypes; ++type)
        if (std::string(ifxName[type]) != "-")
            benchmark::RegisterBenchmark(("BM_InsertEffect/" + std::string(ifxName[type])).c_str(),
                                         BM_InsertEffect)
                ->Arg(type);
    benchmark::RegisterBenchmark("BM_SendEffect/chorus", BM_SendEffect<CSFXChorus>, tSendInput::tone);
    benchmark::RegisterBenchmark("BM_SendEffect/reverb", BM_SendEffect<CSFXReverb>, tSendInput::tone);
    // The tails run exactly one minute of audio. The chorus has none worth timing: without
    // feedback its lines hold exact zeros 15 ms after the input stops.
    benchmark::RegisterBenchmark("BM_SendEffect/reverb/tail", BM_SendEffect<CSFXReverb>, tSendInput::tail)
        ->Iterations(blocksIn(60.0));
#if defined(__SSE2__)
    benchmark::RegisterBenchmark("BM_SendEffect/reverb/tail-flushed", BM_SendEffect<CSFXReverb>,
                                 tSendInput::tailFlushed)
        ->Iterations(blocksIn(60.0));
#endif
    return true;
}();

} // namespace
