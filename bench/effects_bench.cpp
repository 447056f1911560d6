// Cost of one insert effect per engine sub-block: 16 stereo samples at 48 kHz, driven in the
// engine's order (sample rate, tempo, position, parameters, process) at 120 bpm with the song
// position advancing, after one second of warm-up; "per_sample" is the time per stereo sample.

#include "effects/CIFX.h"
#include "effects/efxTables.h"
#include "effects/ifxFactory.h"
#include "instrument/effectSlots.h"
#include "instrument/lookupTables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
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

void BM_InsertEffect(benchmark::State& state) {
    prepareTables();
    tIFX slot;
    slot.on = true;
    slot.param[0] = 0.7f;
    slot.param[1] = 0.4f;
    slot.param[2] = 0.6f;
    _setIFX(&slot, static_cast<int>(state.range(0)));
    state.SetLabel(ifxName[slot.type]);
    CIFX& fx = *slot.effect;

    // One second of a 220 Hz tone, fed again block after block.
    std::vector<float> tone(static_cast<size_t>(kSampleRate));
    for (size_t n = 0; n < tone.size(); ++n)
        tone[n] =
            0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 220.0f * static_cast<float>(n) / kSampleRate);

    float left[kBlock];
    float right[kBlock];
    size_t pos = 0;
    double ppq = 0.0;
    const auto runBlock = [&] {
        for (int k = 0; k < kBlock; ++k)
            left[k] = right[k] = tone[pos + static_cast<size_t>(k)];
        fx.setSampleRate(kSampleRate);
        fx.setBPM(kTempo);
        fx.setPPQ(ppq);
        fx.setParamValue(slot.param);
        fx.process(left, right, kBlock);
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
        benchmark::ClobberMemory();
        pos = (pos + kBlock) % tone.size();
        ppq += kBlock * kTempo / 60.0 / kSampleRate;
    };
    // One second first: lines allocated and filled, slews settled, as in a running song.
    for (int block = 0; block < static_cast<int>(kSampleRate) / kBlock; ++block)
        runBlock();

    for (auto _ : state)
        runBlock();
    state.SetItemsProcessed(state.iterations() * kBlock);
    // Time per stereo sample.
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    delete slot.effect;
}

BENCHMARK(BM_InsertEffect)->DenseRange(2, 33);

} // namespace
