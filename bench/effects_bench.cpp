// Cost of one insert effect per engine sub-block: 16 stereo samples at 48 kHz, driven in the
// engine's order (sample rate, tempo, position, parameters, process).

#include "effects/CIFX.h"
#include "effects/efxTables.h"
#include "effects/ifxFactory.h"
#include "instrument/effectSlots.h"
#include "instrument/lookupTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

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

    // One second of a 220 Hz tone, fed again block after block.
    std::vector<float> tone(static_cast<size_t>(kSampleRate));
    for (size_t n = 0; n < tone.size(); ++n)
        tone[n] =
            0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 220.0f * static_cast<float>(n) / kSampleRate);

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
    for (int n = 0; n < 2 * static_cast<int>(kSampleRate) / kBlock; ++n)
        runBlock();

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
    delete slot.effect;
}

// One case per type number, named after its kind so that --benchmark_filter can pick kinds.
const bool registered = [] {
    for (int type = 2; type < numIFXTypes; ++type)
        if (std::string(ifxName[type]) != "-")
            benchmark::RegisterBenchmark(("BM_InsertEffect/" + std::string(ifxName[type])).c_str(),
                                         BM_InsertEffect)
                ->Arg(type);
    return true;
}();

} // namespace
