/*
 * Computes the small test sound set. basicSamples builds ten samples in bank order: four single
 * cycles, a noise loop and five one-shot drums. All of them draw from one tNoise, so the order of
 * the calls fixes each noise sample's content. basicWaves and drumWaves point one region each at
 * those samples by index. The patches copy values of the default program through chanOf and
 * override a few locals with setLocal. soundSetFiles turns all of this into bank images, and
 * writeSoundSetFiles writes them in list order.
 */
#include "tools/soundset/soundSet.h"
#include "tools/soundset/synthParts.h"

#include "framework/files/kavoFileUtil.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int playingChan = 0;         // in the default program: a melody channel that is on
constexpr int drumChan = 9;            // in the default program: the drum channel
// 44000 frames a second over 100 frames a cycle gives exactly 440 Hz.
constexpr uint32_t kCycleRate = 44000; // 100 frames a cycle: 440 Hz
constexpr int kCycleFrames = 100;
constexpr uint32_t kNoiseRate = 44100;
constexpr int kNoiseFrames = 32768;
constexpr uint32_t kDrumRate = 22050;
// The last stretch of every one-shot fades to exactly 0, so that its end never clicks.
constexpr double kTailFade = 0.02; // seconds

// One cycle as a sum of sines: amplitude(h) for the harmonics 1..highest (0 leaves one out).
template <typename Amplitude> tSampleData cycle(int highest, Amplitude amplitude) {
    // Harmonic h completes h cycles in the 100 frames. The highest values used, 40 and 39, stay
    // below 50, the most that 100 frames can hold.
    std::vector<double> signal(kCycleFrames, 0.0);
    for (int h = 1; h <= highest; ++h) {
        const double a = amplitude(h);
        // Skips the zero even harmonics of the square and triangle without running the inner loop.
        if (a == 0.0) continue;
        for (int k = 0; k < kCycleFrames; ++k)
            signal[k] += a * std::sin(kTwoPi * h * k / kCycleFrames);
    }
    return {kCycleRate, 1, toFrames(signal, kSoundSetPeak)};
}

int drumFrames(double seconds) {
    // Rounds to the nearest frame, halves away from zero: 0.25 s is 5512.5, which becomes 5513
    // frames, and kTailFade is 441 frames.
    return static_cast<int>(std::lround(seconds * kDrumRate));
}

// A one-shot from its signal: the tail fade applied, scaled to the peak, played once.
tSampleData oneShot(std::vector<double> signal) {
    // The fade comes before scaling, so the peak is taken from the faded signal.
    fadeOutTail(signal, static_cast<size_t>(drumFrames(kTailFade)));
    return {kDrumRate, 0, toFrames(signal, kSoundSetPeak)};
}

// Sine sweeping from 150 to 50 Hz under an exponential decay.
tSampleData kick() {
    std::vector<double> signal(drumFrames(0.25));
    double phase = 0.0;
    for (size_t k = 0; k < signal.size(); ++k) {
        const double t = static_cast<double>(k) / kDrumRate;
        signal[k] = std::sin(phase) * std::exp(-t / 0.07);
        // The phase is accumulated because the frequency changes over time. It starts at 150 Hz
        // and falls toward 50 Hz with a 40 ms time constant; at t = 0.04 it is 50 + 100/e ≈ 86.8
        // Hz.
        phase += kTwoPi * (50.0 + 100.0 * std::exp(-t / 0.04)) / kDrumRate;
    }
    return oneShot(std::move(signal));
}

// A 180 Hz body under a brighter burst of noise.
tSampleData snare(tNoise& noise) {
    std::vector<double> signal(drumFrames(0.2));
    // The filter keeps its state from frame to frame, so it is built once per sound.
    tHighPass bright(1500.0, kDrumRate);
    for (size_t k = 0; k < signal.size(); ++k) {
        const double t = static_cast<double>(k) / kDrumRate;
        const double tone = std::sin(kTwoPi * 180.0 * t) * std::exp(-t / 0.04);
        signal[k] = 0.6 * tone + bright(noise.bipolar()) * std::exp(-t / 0.05);
    }
    return oneShot(std::move(signal));
}

// High-passed noise; the open hat only rings longer.
tSampleData hat(tNoise& noise, double seconds, double decay) {
    std::vector<double> signal(drumFrames(seconds));
    tHighPass high(7000.0, kDrumRate);
    for (size_t k = 0; k < signal.size(); ++k) {
        const double t = static_cast<double>(k) / kDrumRate;
        signal[k] = high(noise.bipolar()) * std::exp(-t / decay);
    }
    return oneShot(std::move(signal));
}

// Three short bursts 10 ms apart, then a decaying tail, all of band-limited noise.
tSampleData clap(tNoise& noise) {
    std::vector<double> signal(drumFrames(0.2));
    tHighPass high(900.0, kDrumRate);
    tLowPass low(5000.0, kDrumRate);
    for (size_t k = 0; k < signal.size(); ++k) {
        const double t = static_cast<double>(k) / kDrumRate;
        double level = 0.0;
        // Each 10 ms window restarts the level at 1 with a 3 ms decay. From 30 ms, the tail starts
        // at 0.7 and decays over 40 ms.
        for (const double start : {0.0, 0.01, 0.02})
            if (t >= start && t < start + 0.01) level = std::exp(-(t - start) / 0.003);
        if (t >= 0.03) level = 0.7 * std::exp(-(t - 0.03) / 0.04);
        // Noise limited to a band between the 900 Hz high-pass and the 5000 Hz low-pass.
        signal[k] = low(high(noise.bipolar())) * level;
    }
    return oneShot(std::move(signal));
}

// A melody channel that is on, playing wavetable w of the melody category on its first oscillator.
tPatchData::tChan melodyChan(int wavetable, std::string name) {
    // Mode 0, switched on, the first oscillator on melody-category wavetable w, and the second
    // oscillator set to 0.
    tPatchData::tChan chan = chanOf(playingChan, kMelodyValues, std::move(name));
    setLocal(chan, localMode, 0.0f);
    setLocal(chan, localOn, 1.0f);
    setLocal(chan, localOsc1Wave, waveValue(0, wavetable));
    setLocal(chan, localOsc2Wave, 0.0f);
    return chan;
}

// The drum channel of "Standard Kit": the drum waves on their General MIDI notes.
tPatchData::tChan standardKit(std::string name) {
    // Notes and the wavetables of "001 Drums.wvt" (from 1, in drumWaves order).
    constexpr struct {
        int note;
        int wavetable;
    } pieces[] = {{36, 1}, {38, 2}, {39, 5}, {42, 3}, {46, 4}};
    tPatchData::tChan chan = chanOf(drumChan, kDrumValues, std::move(name));
    setLocal(chan, localMode, 1.0f);
    setLocal(chan, localOn, 1.0f);
    for (const auto& piece : pieces)
        setLocal(chan, prm::modeFirst + prm::drumSlotSize * (piece.note - prm::firstDrumNote),
                 waveValue(1, piece.wavetable));
    return chan;
}

std::vector<tWavetableData> oneRegionEach(const char* const (&names)[5], int16_t firstSample, int16_t rootKey,
                                          uint8_t keyFollow) {
    std::vector<tWavetableData> waves;
    for (int16_t i = 0; i < 5; ++i)
        waves.push_back({names[i], keyFollow, {{0, static_cast<int16_t>(firstSample + i), rootKey, 127}}});
    return waves;
}

} // namespace

std::vector<tSampleData> basicSamples() {
    tNoise noise;
    std::vector<tSampleData> samples;
    samples.push_back(cycle(1, [](int) { return 1.0; }));
    samples.push_back(cycle(40, [](int h) { return 1.0 / h; }));
    samples.push_back(cycle(39, [](int h) { return h % 2 ? 1.0 / h : 0.0; }));
    // The triangle has odd harmonics with alternating signs: h = 1 is +1, h = 3 is −1/9, h = 5 is
    // +1/25.
    samples.push_back(cycle(39, [](int h) { return h % 2 ? (h % 4 == 1 ? 1.0 : -1.0) / (h * h) : 0.0; }));

    std::vector<double> white(kNoiseFrames);
    for (double& x : white)
        x = noise.bipolar();
    // 32768 frames at 44100 Hz make a loop of about 0.74 s, flagged 1 like the cycles, unlike the
    // one-shots' 0.
    samples.push_back({kNoiseRate, 1, toFrames(white, kSoundSetPeak)});

    // The push order fixes both the bank indices and the order of the noise draws. Reordering
    // would shift the indices the waves use and change every later noise-based sample.
    samples.push_back(kick());
    samples.push_back(snare(noise));
    samples.push_back(hat(noise, 0.08, 0.02));
    samples.push_back(hat(noise, 0.3, 0.09));
    samples.push_back(clap(noise));
    return samples;
}

std::vector<tWavetableData> basicWaves() {
    static const char* const names[5] = {"Sine", "Saw", "Square", "Triangle", "Noise"};
    return oneRegionEach(names, 0, 69, 1);
}

std::vector<tWavetableData> drumWaves() {
    static const char* const names[5] = {"Kick", "Snare", "Closed Hat", "Open Hat", "Clap"};
    return oneRegionEach(names, 5, 60, 0);
}

const tProgram& patchBaseProgram() {
    // Built once, on the first call, by the function-local static; later calls return the same
    // program.
    static const std::unique_ptr<tProgram> program = [] {
        auto built = std::make_unique<tProgram>();
        buildDefaultProgram(*built);
        return built;
    }();
    return *program;
}

float waveValue(int category, int wavetable) {
    // For example, category 1, wavetable 2 gives 130 / 16384 ≈ 0.00793.
    return static_cast<float>(category * 128 + wavetable) / 16384.0f;
}

tPatchData::tChan chanOf(int ch, int count, std::string name) {
    tPatchData::tChan chan{std::move(name), std::vector<float>(count)};
    for (int i = 0; i < count; ++i)
        chan.values[i] = patchBaseProgram().paramValue(prm::chanIndex(ch, prm::firstChanLocal + i));
    return chan;
}

void setLocal(tPatchData::tChan& chan, int local, float value) {
    chan.values.at(local - prm::firstChanLocal) = value;
}

std::vector<float> patchGlobals() {
    std::vector<float> globals;
    for (int index = prm::sfxParam; index < prm::numGlobal; ++index)
        globals.push_back(patchBaseProgram().paramValue(index));
    // The trailing 0 is the tempo, which the header describes as following the host.
    globals.push_back(0.0f);
    return globals;
}

std::vector<tPatchData> melodyPatches() {
    std::vector<tPatchData> patches;
    const std::vector<tWavetableData> waves = basicWaves();
    for (size_t w = 0; w < waves.size(); ++w) {
        const std::string& name = waves[w].name;
        // Wavetables are numbered from 1, so wave index w becomes w + 1.
        patches.push_back({name, 1, {melodyChan(static_cast<int>(w + 1), name)}, patchGlobals()});
    }
    return patches;
}

std::vector<tPatchData> drumKitPatches() {
    return {{"Standard Kit", 1, {standardKit("Standard Kit")}, patchGlobals()}};
}

std::vector<tPatchData> startPatches() {
    tPatchData start{"Start", 2, {melodyChan(2, "Saw")}, patchGlobals()};
    // Channels are pushed in order, so the position in chans equals the channel number, with the
    // kit landing at index 9.
    for (int ch = 1; ch < drumChan; ++ch)
        start.chans.push_back(chanOf(ch, kMelodyValues));
    start.chans.push_back(standardKit("Standard Kit"));
    return {start};
}

std::vector<tSoundSetFile> soundSetFiles() {
    return {
        {"000 Basic.smp", sampleBankImage(basicSamples())},
        {"000 Basic Waves.wvt", wavetableBankImage(kWavetableMelody, basicWaves())},
        {"001 Drums.wvt", wavetableBankImage(kWavetableDrum, drumWaves())},
        {"000 Melody.pth", patchBankImage(melodyPatches())},
        {"001 Drum Kits.pth", patchBankImage(drumKitPatches())},
        {"050 Start.pth", patchBankImage(startPatches())},
    };
}

int writeSoundSet(const std::string& folder, std::string* failedFile) {
    return writeSoundSetFiles(folder, soundSetFiles(), failedFile);
}

int writeSoundSetFiles(const std::string& folder, const std::vector<tSoundSetFile>& files,
                       std::string* failedFile) {
    kavoStr base(folder.c_str());
    // A slash is added only to a non-empty folder without one; an empty folder leaves the bare
    // file names.
    if (base.len() > 0 && folder.back() != '/') base.cat("/");
    kavoDirectoryMake(base, true);
    for (const tSoundSetFile& file : files) {
        // Stops at the first failure, so the files after it are not attempted.
        if (const int code = writeBankFile(base + file.name.c_str(), file.image)) {
            if (failedFile) *failedFile = file.name;
            return code;
        }
    }
    return 0;
}
