// Cost of one audio block of an idle instance, as a host drives it through the plug-in record:
// all 16 channels on without voices, both send effects on, 48 kHz. Later work adds voices and
// renderers; this is the floor they build on.

#include "bench/benchHost.h"
#include "instrument/Ondrix.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/tempFolder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr float kSampleRate = 48000.0f;

void BM_IdleBlock(benchmark::State& state) {
    // The instance's files (log, preferences, user banks) go to a temporary folder, never to the
    // user's own.
    static tTempFolder folders;
    const auto frames = static_cast<int32_t>(state.range(0));
    tBenchHost host;
    if (!host.loadLinked(&vstEnterPlugin, "Ondrix")) {
        state.SkipWithError(host.error().c_str());
        return;
    }
    host.dispatch(effOpen);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
    host.dispatch(effSetBlockSize, 0, frames);
    host.dispatch(effMainsChanged, 0, 1);

    auto& instrument = *static_cast<Ondrix*>(static_cast<AudioEffect*>(host.effect()->object));
    for (tChanState& chan : instrument.stateLive.chan)
        chan.on = true;
    for (tSFX& slot : instrument.stateLive.sfx)
        slot.on = true;

    std::vector<std::vector<float>> buffers(4, std::vector<float>(static_cast<size_t>(frames)));
    float* outputs[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
    AEffect* plugin = host.effect();
    // One second first: the slews settle and the send effects fill their lines.
    for (int32_t done = 0; done < static_cast<int32_t>(kSampleRate); done += frames)
        plugin->processReplacing(plugin, nullptr, outputs, frames);

    for (auto _ : state) {
        plugin->processReplacing(plugin, nullptr, outputs, frames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(frames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_IdleBlock)->Arg(64)->Arg(512);

} // namespace
