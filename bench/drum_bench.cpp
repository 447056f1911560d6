// Cost of drum voices: one drum channel playing the default kit over all 65 slots, the slots spread
// over the three pairs, every finished hit replaced at once so that the channel keeps its voices,
// inserts and sends off. Ten seconds at 44.1 kHz in blocks of 512 per iteration, through the
// plug-in record as a host drives it. Reports the time per voice and sample, the real-time factor
// and the heap allocations while the blocks and the hits run.

#include "bench/benchHost.h"
#include "instrument/Ondrix.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/allocationCounter.h"
#include "tests/support/tempFolder.h"
#include "tools/soundset/soundSet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr int32_t kBlock = 512;
constexpr int kSeconds = 10;
constexpr int kDrumChan = 9;
// The default kit: "001 Drums", wavetables 1..5 (kick, snare, closed hat, open hat, clap).
constexpr int kKitCategory = 1;
constexpr int kKitWaves = 5;

// One instrument for every benchmark of the run, its folders in a temporary folder with the
// default sound set.
tBenchHost& host() {
    static tTempFolder folders;
    static tBenchHost bench;
    static const bool loaded = [] {
        if (writeSoundSet(folders.file("app/Kestrova/Ondrix")) != 0 ||
            !bench.loadLinked(&vstEnterPlugin, "Ondrix"))
            std::abort();
        // Closed before the process's static objects go: registered after the instance has built
        // the ones it uses, this runs before their destructors.
        std::atexit([] { bench.unload(); });
        bench.dispatch(effOpen);
        bench.dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
        bench.dispatch(effSetBlockSize, 0, kBlock);
        bench.dispatch(effMainsChanged, 0, 1);
        return true;
    }();
    (void)loaded;
    return bench;
}

Ondrix& instrument() {
    return *static_cast<Ondrix*>(static_cast<AudioEffect*>(host().effect()->object));
}

// Only the drum channel plays, with every slot on a kit wave, a short release and no hold.
void prepareDrums(Ondrix& e, int voices) {
    e.allSoundOff(-1, false);
    e.stateLive.masterVoiceLimit = 1024;
    for (tSFX& send : e.stateLive.sfx)
        send.on = false;
    for (int ch = 0; ch < numChannels; ++ch)
        e.stateLive.chan[ch].on = false;
    tChanState& c = e.stateLive.chan[kDrumChan];
    c.on = true;
    c.mode = 1;
    c.voiceLimit = voices;
    c.outputBus = 0;
    for (tIFX& insert : c.ifx)
        insert.on = false;
    c.drum.keyLow = 0;
    c.drum.keyHigh = 127;
    for (int s = 0; s < numDrumSlots; ++s) {
        tDrumSlot& slot = c.drum.slot[s];
        e.getWavetableID(kKitCategory * 128 + 1 + s % kKitWaves, &slot.wave);
        slot.toIFX = s % 3;
        slot.hold = false;
        slot.reverse = false;
        slot.muteGroup = 0;
        slot.attack = 0.0f;
        slot.release = 0.3f;
        slot.volume = 0.7f;
        slot.pan = static_cast<float>(s) / (numDrumSlots - 1);
        slot.cutoff = 0.9f;
        slot.resonance = 0.2f;
        slot.filterVelAmount = 0.5f;
        slot.ampVelAmount = 0.5f;
        slot.sendChorus = slot.sendReverb = 0.0f;
    }
}

void BM_DrumVoices(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    tBenchHost& bench = host();
    Ondrix& e = instrument();
    AEffect* plugin = bench.effect();
    std::vector<std::vector<float>> buffers(4, std::vector<float>(kBlock));
    float* outputs[4] = {buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data()};
    const tChanState& c = e.stateLive.chan[kDrumChan];

    prepareDrums(e, voices);
    int nextSlot = 0;
    // Finished hits are replaced before each block, across the slots in turn.
    const auto refill = [&] {
        while (c.voiceCount < voices) {
            e.noteOn(kDrumChan, kDrumChan, firstDrumNote + nextSlot, 40 + nextSlot % 88, false, false, 0, -1);
            nextSlot = (nextSlot + 1) % numDrumSlots;
        }
    };
    // One second first: the smoothed values reach the slots' settings.
    for (int32_t done = 0; done < static_cast<int32_t>(kSampleRate); done += kBlock) {
        refill();
        plugin->processReplacing(plugin, nullptr, outputs, kBlock);
    }

    const int blocks = kSeconds * static_cast<int>(kSampleRate) / kBlock;
    double seconds = 0.0;
    double voiceSamples = 0.0;
    allocationCount = 0;
    for (auto _ : state) {
        double rendering = 0.0;
        countAllocations = true;
        for (int b = 0; b < blocks; ++b) {
            refill();
            voiceSamples += static_cast<double>(c.voiceCount) * kBlock;
            const auto start = std::chrono::steady_clock::now();
            plugin->processReplacing(plugin, nullptr, outputs, kBlock);
            rendering += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        countAllocations = false;
        benchmark::DoNotOptimize(buffers[0].data());
        state.SetIterationTime(rendering);
        seconds += rendering;
    }
    const double audioSeconds = static_cast<double>(state.iterations()) * blocks * kBlock / kSampleRate;
    state.counters["ns_per_voice_sample"] = seconds / voiceSamples * 1e9;
    state.counters["rtf"] = audioSeconds / seconds;
    state.counters["allocations"] = static_cast<double>(allocationCount.load());
    e.allSoundOff(-1, false);
}
BENCHMARK(BM_DrumVoices)->Arg(16)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
