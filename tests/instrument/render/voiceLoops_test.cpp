// The renderers' per-sample voice loops against the frozen reference copy (tests/support): a table
// of melody and drum patches, notes across the keyboard and three output rates, each voice rendered
// through a run of sub-blocks of uneven lengths with its pitch, filter and envelope moving as the
// renderers move them. The sound must match the reference to 90 dB below the signal, start on the
// same sample and end (a one-shot played out) in the same sub-block. A second table runs a channel
// whose voices start and end inside the run as the engine starts and ends them, so that voices
// change groups and lanes, and holds each voice's sound and what it keeps between sub-blocks to
// the reference.
#include "dsp/lookupTables.h"
#include "instrument/render/melodyDsp.h"
#include "instrument/render/voiceLanes.h"
#include "instrument/voices/voiceFade.h"
#include "tests/support/fixtureSample.h"
#include "tests/support/renderHarness.h"
#include "tests/support/voiceLoopOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int maxSubBlock = 16;
// Sub-block lengths as the block loop hands them over around events: mostly full, some odd.
constexpr int subBlockLengths[] = {16, 16, 7, 16, 1, 13, 16, 16, 3, 16, 16, 16, 11, 16, 16, 5};
constexpr int numSubBlocks = 96;

// A wave with a strong fundamental and some harmonics, 16-bit, `frames` long.
std::vector<int16_t> testWave(int frames) {
    std::vector<int16_t> wave(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double x = 2.0 * std::numbers::pi * i / 50.0;
        wave[static_cast<size_t>(i)] = static_cast<int16_t>(
            20000.0 * std::sin(x) + 6000.0 * std::sin(3.0 * x + 0.5) + 2500.0 * std::sin(11.0 * x + 1.0));
    }
    return wave;
}

// The sample rate the waves were recorded at and the key they sound at their recorded pitch.
constexpr uint32_t waveRate = 44100;
constexpr int32_t waveRoot = 60;

// The oscillator step of a voice at `pitch` (in 1/8,192 semitone) as the renderer computes it.
float stepAt(double outRate, double pitch, bool keyFollow, int32_t bend) {
    const auto base = static_cast<float>(waveRate / outRate / noteFreqTable[waveRoot]);
    tOscPitchTerms terms;
    terms.keyFollow = keyFollow;
    terms.pitch = static_cast<float>(pitch);
    terms.bend = bend;
    terms.rootKey = waveRoot;
    return oscIncrement(base, terms, 0);
}

// The energy of the difference over the energy of the reference, in dB; -inf when equal.
double differenceDb(const std::vector<float>& got, const std::vector<float>& want) {
    double diff = 0.0, energy = 0.0;
    for (size_t k = 0; k < want.size(); ++k) {
        const double d = static_cast<double>(got[k]) - want[k];
        diff += d * d;
        energy += static_cast<double>(want[k]) * want[k];
    }
    if (diff == 0.0) return -HUGE_VAL;
    return 10.0 * std::log10(diff / std::max(energy, 1e-300));
}

// The first sample above a thousandth of the signal's peak; -1 for silence.
int onset(const std::vector<float>& x) {
    float peak = 0.0f;
    for (float v : x)
        peak = std::max(peak, std::fabs(v));
    if (peak == 0.0f) return -1;
    for (size_t k = 0; k < x.size(); ++k)
        if (std::fabs(x[k]) > 1e-3f * peak) return static_cast<int>(k);
    return -1;
}

// The amplitude envelope as the renderers hand it to the loop: an attack of `attackSamples` from
// silence, then steady; a release from sub-block `releaseAt` on that reaches silence in 600 samples.
void stepEnvelope(tEnvFollower& env, int sample, int count, int releaseAt, int block) {
    const float attackStep = 1.0f / 40.0f;
    if (block >= releaseAt) {
        env.step = -1.0f / 600.0f;
        return;
    }
    env.step = sample < 40 ? attackStep : 0.0f;
    if (sample < 40 && sample + count > 40) env.step = (1.0f - env.level) / static_cast<float>(count);
}

std::string rateName(double rate) {
    return std::to_string(static_cast<int>(rate));
}

// ---- Melody voices ---------------------------------------------------------------------------------

struct tMelodyPatch {
    std::string name;
    int oscillators = 1; // 1: the first alone, 2: the second alone, 3: both mixed
    int32_t subVoices = 1;
    int32_t slope = 2; // 1: one 12 dB stage, else the 24 dB pair
    float resonance = 0.2f;
    float controlFrom = 0.7f; // the filter control at the start, moving to controlTo
    float controlTo = 0.7f;
    float filterMix = 0.0f; // 0: low-pass only
    double glideFrom = -1;  // semitones below the note the pitch glides up from; -1: no glide
    bool keyFollow = true;
    int32_t bend = 0;
    bool looped = true;
    int frames = 3000;
    int32_t loopStart = 1001; // of a looped wave
    // The voices differ in their steps per output sample and oscillators (one class after another
    // in the list), so that the lanes gather them out of list order.
    bool mixedClasses = false;
    // Each voice's steps per output sample, when they differ but the oscillators do not: voices of
    // several steps share groups of lanes with a step count of their own.
    std::vector<int32_t> steps = {};
};

struct tMelodyCase {
    tMelodyPatch patch;
    int note;
    double rate;
};

void PrintTo(const tMelodyCase& c, std::ostream* os) {
    *os << c.patch.name << ", note " << c.note << ", " << c.rate << " Hz";
}

std::string melodyCaseName(const testing::TestParamInfo<tMelodyCase>& info) {
    return info.param.patch.name + "_note" + std::to_string(info.param.note) + "_" +
           rateName(info.param.rate);
}

struct tMelodyResult {
    std::vector<float> out;
    std::vector<int> endedBlock; // per voice, -1 while it plays
};

// The voices of a case: the note, and a chord around it whose members start at other places of
// the wave, enough to fill one group of lanes and start another.
constexpr int numCaseVoices = 5;
constexpr int chordOffsets[numCaseVoices] = {0, 4, 7, -12, 12};

// The channel's mixes through a sub-block from `sample` on: the oscillators' mix sweeping, the
// filter's standing at `filter`.
void setMixes(int sample, int count, float filter, float* oscMix, float* filterMix) {
    for (int k = 0; k < count; ++k) {
        oscMix[k] = 0.3f + 0.4f * static_cast<float>((sample + k) % 500) / 500.0f;
        filterMix[k] = filter;
    }
}

// Renders the patch's voices through the sub-blocks with `render`, which adds a list of prepared
// voices into the sub-block (the renderer's paths or the reference one voice after another). A
// voice that has played out leaves the list, as the block loop removes it.
template <typename Render>
tMelodyResult renderMelody(const tMelodyCase& c, const tSample& wave, Render render) {
    const tMelodyPatch& p = c.patch;
    const auto subVoicesOf = [&](int i) {
        if (!p.steps.empty()) return p.steps[static_cast<size_t>(i)];
        return p.mixedClasses ? 1 + i % 2 * (i + 1) : p.subVoices;
    };
    const auto oscillatorsOf = [&](int i) {
        return p.mixedClasses ? (i % 3 == 0 ? 3 : 1 + i % 2) : p.oscillators;
    };
    tPoly voices[numCaseVoices]{};
    double pitch[numCaseVoices];
    double target[numCaseVoices];
    double coefFrom[numCaseVoices][numFilterCoefs];
    for (int i = 0; i < numCaseVoices; ++i) {
        tPoly& v = voices[i];
        v.subVoices = subVoicesOf(i);
        const double oscRate = c.rate * v.subVoices;
        for (int o = 0; o < 2; ++o) {
            v.sample[o] = const_cast<tSample*>(&wave);
            v.position[o] = {1 + 37 * i * o, 0.0f};
            v.increment[o] = 1.0f;
        }
        target[i] = std::clamp(c.note + chordOffsets[i], 0, 127) * static_cast<double>(pitchUnit);
        pitch[i] = p.glideFrom < 0 ? target[i] : target[i] - p.glideFrom * pitchUnit;
        filterDesign(p.controlFrom, p.resonance, p.slope, oscRate, coefFrom[i]);
    }
    const double glidePerSample = p.glideFrom < 0 ? 0.0 : p.glideFrom * pitchUnit / 900.0;

    tMelodyResult result;
    result.endedBlock.assign(numCaseVoices, -1);
    int sample = 0;
    for (int b = 0; b < numSubBlocks; ++b) {
        const int count = subBlockLengths[b % std::size(subBlockLengths)];
        const float n = static_cast<float>(count);
        float oscMix[maxSubBlock];
        float filterMix[maxSubBlock];
        setMixes(sample, count, p.filterMix, oscMix, filterMix);
        tMelodyVoiceJob jobs[numCaseVoices];
        int jobVoice[numCaseVoices];
        int numJobs = 0;
        for (int i = 0; i < numCaseVoices; ++i) {
            if (result.endedBlock[i] >= 0) continue;
            tPoly& v = voices[i];
            // The pitch at the end of the sub-block sets its steps; the filter ramps to the control
            // the sub-block ends on.
            pitch[i] = std::min(target[i], pitch[i] + glidePerSample * count);
            for (int o = 0; o < 2; ++o)
                if (v.increment[o] != 0.0f) v.increment[o] = stepAt(c.rate, pitch[i], p.keyFollow, p.bend);
            const float t = std::min(1.0f, static_cast<float>(sample + count) / (800.0f + 100.0f * i));
            const float control = p.controlFrom + t * (p.controlTo - p.controlFrom);
            double coefTo[numFilterCoefs];
            filterDesign(control, p.resonance, p.slope, c.rate * v.subVoices, coefTo);
            stepEnvelope(v.ampEnv, sample, count, numSubBlocks * 3 / 4, b);

            tMelodyVoiceJob& job = jobs[numJobs];
            jobVoice[numJobs++] = i;
            job = {};
            tMelodyVoiceRun& run = job.run;
            run.voice = &v;
            run.subVoices = v.subVoices;
            const double steps = static_cast<double>(count) * v.subVoices;
            for (int j = 0; j < numFilterCoefs; ++j) {
                run.coef[j] = coefFrom[i][j];
                run.coefStep[j] = (coefTo[j] - coefFrom[i][j]) / steps;
                job.ramp = job.ramp || run.coefStep[j] != 0.0;
            }
            std::copy_n(coefTo, numFilterCoefs, coefFrom[i]);
            run.velFactor = (0.8f - 0.1f * i) / 32768.0f;
            run.velFactorStep = 0.0001f / 32768.0f / n;
            run.oscMix = oscMix;
            run.filterMix = filterMix;
            int playing = 0;
            for (int o = 0; o < 2; ++o)
                if (oscillatorsOf(i) & (1 << o)) {
                    run.samples[playing] = &wave;
                    run.oscillators[playing] = o;
                    ++playing;
                }
            job.both = playing == 2;
        }
        float out[maxSubBlock] = {};
        render(jobs, numJobs, p.slope, out, count);
        for (int j = 0; j < numJobs; ++j) {
            const tEnvFollower& env = voices[jobVoice[j]].ampEnv;
            if (env.state == envRelease && env.position == 0.0) result.endedBlock[jobVoice[j]] = b;
        }
        result.out.insert(result.out.end(), out, out + count);
        sample += count;
    }
    return result;
}

void renderReference(const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out, int count) {
    for (int j = 0; j < numJobs; ++j)
        voiceOracle::renderMelodyVoice(jobs[j].run, jobs[j].both, stages, jobs[j].ramp, out, count);
}

// Every path this processor runs.
std::vector<tVoiceLanes> pathsHere() {
    std::vector<tVoiceLanes> paths;
    for (tVoiceLanes lanes : {tVoiceLanes::scalar, tVoiceLanes::sse2, tVoiceLanes::avx2})
        if (voiceLanesSupported(lanes)) paths.push_back(lanes);
    return paths;
}

// Restores the path the renderers took before the test.
class tLanesScope {
public:
    tLanesScope() : saved(voiceLanes()) {}
    ~tLanesScope() { forceVoiceLanes(saved); }
    tLanesScope(const tLanesScope&) = delete;
    tLanesScope& operator=(const tLanesScope&) = delete;

private:
    tVoiceLanes saved;
};

// Renders a case on every path this processor runs and holds each to the reference: the same
// length, the same voices played out in the same sub-blocks, 90 dB below the signal, the same onset.
template <typename Result, typename Render>
void expectEveryPathAsReference(const Result& want, Render render) {
    const tLanesScope keep;
    for (tVoiceLanes lanes : pathsHere()) {
        SCOPED_TRACE(voiceLanesName(lanes));
        ASSERT_TRUE(forceVoiceLanes(lanes));
        const Result got = render();
        ASSERT_EQ(got.out.size(), want.out.size());
        EXPECT_EQ(got.endedBlock, want.endedBlock);
        EXPECT_LE(differenceDb(got.out, want.out), -90.0);
        EXPECT_EQ(onset(got.out), onset(want.out));
    }
}

class MelodyVoiceLoop : public testing::TestWithParam<tMelodyCase> {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
};

TEST_P(MelodyVoiceLoop, SoundsAsTheReferenceOnEveryPath) {
    const tMelodyCase& c = GetParam();
    const tFixtureSample wave(testWave(c.patch.frames), c.patch.looped ? c.patch.loopStart : 0);
    const tMelodyResult want = renderMelody(c, wave.sample, renderReference);
    ASSERT_GE(onset(want.out), 0) << "the case must sound";
    expectEveryPathAsReference(want, [&] { return renderMelody(c, wave.sample, renderMelodyVoices); });
}

std::vector<tMelodyCase> melodyCases() {
    const std::vector<tMelodyPatch> patches = {
        {.name = "first_oscillator"},
        {.name = "second_oscillator", .oscillators = 2},
        {.name = "both_mixed", .oscillators = 3},
        {.name = "four_sub_voices", .oscillators = 3, .subVoices = 4},
        {.name = "one_stage", .slope = 1},
        {.name = "one_stage_sweep", .slope = 1, .controlFrom = 0.9f, .controlTo = 0.2f},
        {.name = "pair_sweep_up", .controlFrom = 0.05f, .controlTo = 0.95f},
        {.name = "resonance_high", .resonance = 1.0f, .controlFrom = 0.5f, .controlTo = 0.6f},
        {.name = "resonance_low_cutoff_low", .resonance = 0.0f, .controlFrom = 0.0f, .controlTo = 0.0f},
        {.name = "filter_mix", .oscillators = 3, .filterMix = 0.6f},
        {.name = "glide", .controlFrom = 0.6f, .controlTo = 0.8f, .glideFrom = 12.0},
        {.name = "key_follow_off", .keyFollow = false, .bend = 4096},
        {.name = "bend", .bend = -8192},
        {.name = "one_shot", .looped = false, .frames = 900},
        {.name = "one_shot_both", .oscillators = 3, .looped = false, .frames = 900},
        {.name = "mixed_classes", .mixedClasses = true},
        {.name = "mixed_classes_one_shot", .looped = false, .frames = 900, .mixedClasses = true},
        // Four voices of 5, 4, 3 and 2 steps in one group, one of one step apart; the looped ones
        // wrap, and the fewer steps a voice has, the more of its wraps fall on steps it sits out.
        {.name = "mixed_steps_sweep",
         .oscillators = 3,
         .controlFrom = 0.9f,
         .controlTo = 0.3f,
         .steps = {2, 5, 3, 4, 1}},
        {.name = "mixed_steps_one_stage_sweep_up",
         .slope = 1,
         .controlFrom = 0.1f,
         .controlTo = 0.8f,
         .steps = {2, 5, 3, 4, 1}},
        {.name = "mixed_steps_resonance_filter_mix",
         .oscillators = 2,
         .resonance = 0.9f,
         .filterMix = 0.5f,
         .steps = {8, 16, 6, 5, 1}},
        // One-shots that end inside the group, on both oscillators and on one.
        {.name = "mixed_steps_one_shot",
         .oscillators = 3,
         .controlFrom = 0.8f,
         .controlTo = 0.4f,
         .looped = false,
         .frames = 900,
         .steps = {2, 5, 3, 4, 1}},
        {.name = "mixed_steps_one_shot_one_stage",
         .slope = 1,
         .looped = false,
         .frames = 900,
         .steps = {4, 2, 8, 3, 1}},
        // Three voices of several steps: a group with an empty lane.
        {.name = "mixed_steps_empty_lane",
         .oscillators = 3,
         .controlFrom = 0.3f,
         .controlTo = 0.7f,
         .steps = {3, 1, 2, 1, 4}},
        // Loops of one to four frames, shorter than a sub-block's steps: many wraps in one pass.
        {.name = "loop_of_one_frame", .frames = 64, .loopStart = 64},
        {.name = "loop_of_two_frames_both", .oscillators = 3, .frames = 64, .loopStart = 63},
        {.name = "loop_of_four_frames_sweep",
         .controlFrom = 0.2f,
         .controlTo = 0.9f,
         .frames = 64,
         .loopStart = 61},
        // The most steps per sample, on a long loop and on a loop of three frames.
        {.name = "sixteen_sub_voices", .oscillators = 3, .subVoices = 16},
        {.name = "sixteen_sub_voices_loop_of_three",
         .oscillators = 3,
         .subVoices = 16,
         .frames = 64,
         .loopStart = 62},
        // Short one-shots that end on any step of a pass, of one oscillator and of both.
        {.name = "one_shot_short_sub_voices", .subVoices = 7, .looped = false, .frames = 60},
        {.name = "one_shot_short_both_sub_voices",
         .oscillators = 3,
         .subVoices = 3,
         .looped = false,
         .frames = 120},
    };
    std::vector<tMelodyCase> cases;
    for (const tMelodyPatch& p : patches)
        for (int note : {24, 60, 96, 120})
            for (double rate : {22050.0, 44100.0, 96000.0})
                cases.push_back({p, note, rate});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, MelodyVoiceLoop, testing::ValuesIn(melodyCases()), melodyCaseName);

// ---- Drum voices -----------------------------------------------------------------------------------

struct tDrumPatch {
    std::string name;
    bool reverse = false;
    bool sweep = false; // the filter moves with the slot's cutoff, or stays on its set
    float resonance = 0.2f;
    float control = 0.6f;
    bool sends = false;
    bool looped = false;
    int frames = 2500;
    bool alternate = false; // every other voice reads the other way
};

struct tDrumCase {
    tDrumPatch patch;
    int note;
    double rate;
};

void PrintTo(const tDrumCase& c, std::ostream* os) {
    *os << c.patch.name << ", note " << c.note << ", " << c.rate << " Hz";
}

std::string drumCaseName(const testing::TestParamInfo<tDrumCase>& info) {
    return info.param.patch.name + "_note" + std::to_string(info.param.note) + "_" +
           rateName(info.param.rate);
}

struct tDrumResult {
    std::vector<float> out; // left, right, chorus left, chorus right, reverb left, reverb right, interleaved
    std::vector<int> endedBlock; // per voice, -1 while it plays
};

// The ramps of drum voice `i` in a sub-block of `n` samples: its gain from `gain` (of a full 16-bit
// wave) up by `gainBy`, its pan from `pan`, the sends; into the pair of its parity and the send
// buses (`buses`: two pairs, then the send buses).
void setDrumRamps(tDrumVoiceRun& run, int i, float gain, float gainBy, float pan, float n,
                  float (*buses)[maxSubBlock]) {
    run.gain = gain / 32768.0f;
    run.gainStep = gainBy / 32768.0f / n;
    run.pan = pan;
    run.panStep = 0.01f / n;
    run.send[0] = 0.2f;
    run.send[1] = 0.5f;
    run.sendStep[0] = 0.001f / n;
    run.sendStep[1] = -0.001f / n;
    run.pair[0] = buses[2 * (i % 2)];
    run.pair[1] = buses[2 * (i % 2) + 1];
    for (int bus = 0; bus < 2; ++bus)
        for (int side = 0; side < 2; ++side)
            run.sendBus[bus][side] = buses[4 + 2 * bus + side];
}

// Renders the patch's hits (the note and four around it, on two pairs) through the sub-blocks with
// `render`, which adds a list of prepared drum voices (the renderer's paths or the reference one
// after another). A voice that has played out leaves the list.
template <typename Render> tDrumResult renderDrum(const tDrumCase& c, const tSample& wave, Render render) {
    const tDrumPatch& p = c.patch;
    tPoly voices[numCaseVoices]{};
    double coef[numCaseVoices][numFilterCoefs];
    for (int i = 0; i < numCaseVoices; ++i) {
        tPoly& v = voices[i];
        v.subVoices = 1;
        v.sample[0] = const_cast<tSample*>(&wave);
        v.position[0] = {1 + 53 * i, 0.0f};
        const int note = std::clamp(c.note + chordOffsets[i], 0, 127);
        v.increment[0] = stepAt(c.rate, note * static_cast<double>(pitchUnit), true, 0);
        filterDesign(p.control, p.resonance, 2, c.rate, coef[i]);
    }

    tDrumResult result;
    result.endedBlock.assign(numCaseVoices, -1);
    int sample = 0;
    for (int b = 0; b < numSubBlocks; ++b) {
        const int count = subBlockLengths[b % std::size(subBlockLengths)];
        const float n = static_cast<float>(count);
        float buses[8][maxSubBlock] = {}; // two pairs, then the send buses
        tDrumVoiceJob jobs[numCaseVoices];
        int jobVoice[numCaseVoices];
        int numJobs = 0;
        for (int i = 0; i < numCaseVoices; ++i) {
            if (result.endedBlock[i] >= 0) continue;
            tPoly& v = voices[i];
            stepEnvelope(v.ampEnv, sample, count, numSubBlocks / 2 + i, b);
            tDrumVoiceJob& job = jobs[numJobs];
            jobVoice[numJobs++] = i;
            job = {};
            job.voice = &v;
            job.reverse = p.alternate ? (i % 2 == 1) != p.reverse : p.reverse;
            job.sweep = p.sweep;
            tDrumVoiceRun& run = job.run;
            std::copy_n(coef[i], numFilterCoefs, run.coef);
            if (p.sweep) {
                const float control =
                    p.control * (1.0f - 0.5f * std::min(1.0f, (sample + count) / (700.0f + 90.0f * i)));
                filterDesign(control, p.resonance, 2, c.rate, coef[i]);
                for (int j = 0; j < numFilterCoefs; ++j)
                    run.coefStep[j] = (coef[i][j] - run.coef[j]) / count;
            }
            setDrumRamps(run, i, 0.7f - 0.1f * i, 0.05f, 0.3f + 0.1f * i, n, buses);
        }
        render(jobs, numJobs, p.sends, count);
        for (int j = 0; j < numJobs; ++j) {
            const tEnvFollower& env = voices[jobVoice[j]].ampEnv;
            if (env.state == envRelease && env.position == 0.0) result.endedBlock[jobVoice[j]] = b;
        }
        for (int k = 0; k < count; ++k)
            for (const auto& bus : buses)
                result.out.push_back(bus[k]);
        sample += count;
    }
    return result;
}

void renderDrumReference(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    for (int j = 0; j < numJobs; ++j)
        voiceOracle::renderDrumVoice(*jobs[j].voice, jobs[j].run, jobs[j].reverse, sends, jobs[j].sweep,
                                     count);
}

class DrumVoiceLoop : public testing::TestWithParam<tDrumCase> {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
};

TEST_P(DrumVoiceLoop, SoundsAsTheReferenceOnEveryPath) {
    const tDrumCase& c = GetParam();
    const tFixtureSample wave(testWave(c.patch.frames), c.patch.looped ? 700 : 0);
    const tDrumResult want = renderDrum(c, wave.sample, renderDrumReference);
    ASSERT_GE(onset(want.out), 0) << "the case must sound";
    expectEveryPathAsReference(want, [&] { return renderDrum(c, wave.sample, renderDrumVoices); });
}

std::vector<tDrumCase> drumCases() {
    const std::vector<tDrumPatch> patches = {
        {.name = "steady_filter"},
        {.name = "sweeping_filter", .sweep = true},
        {.name = "resonance_high", .resonance = 1.0f, .control = 0.4f},
        {.name = "resonance_low_cutoff_low", .resonance = 0.0f, .control = 0.02f},
        {.name = "sends", .sweep = true, .sends = true},
        {.name = "looped", .looped = true},
        {.name = "reverse", .reverse = true},
        {.name = "reverse_sweeping_sends", .reverse = true, .sweep = true, .sends = true},
        {.name = "both_directions", .sends = true, .alternate = true},
    };
    std::vector<tDrumCase> cases;
    for (const tDrumPatch& p : patches)
        for (int note : {36, 60, 100})
            for (double rate : {22050.0, 44100.0, 96000.0})
                cases.push_back({p, note, rate});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, DrumVoiceLoop, testing::ValuesIn(drumCases()), drumCaseName);

// ---- Voices starting and ending while the lanes move -----------------------------------------------

// A channel's voices through a run of sub-blocks, started and ended as the engine starts and ends
// them. A note starts on a sub-block's first sample (the block loop ends a sub-block at every
// event): its record is appended to the channel's list, its oscillators on their first frame, its
// filter's memories cleared, its envelope at the start of its attack. A voice ends inside a
// sub-block when its one-shot has played through (silent from that sample on), or as its release
// or its 16-sample fade reaches silence; its record leaves the list after that sub-block and the
// records behind it move up one place. So the group and the lane a voice sits in change whenever
// one before it ends, and new voices take the places the ended ones left.
struct tLaneVoice {
    int start;       // the sub-block its note starts in
    int key;         // semitones from the case's note
    int steps;       // melody: oscillator steps per output sample
    int oscillators; // melody: 1 the first alone, 2 the second alone, 3 both mixed
    int runsOut;     // the sample of the run on which its one-shot has played through; 0: looped
    int release;     // the sub-block its release starts in; -1: none
    int fade;        // the sub-block its fade starts in (a stolen voice, a choked drum); -1: none
};

// The sub-blocks begin on the samples 0, 16, 32, 39, 55, 56, 69, 85, 101, 104, 120, 136, 152, 163,
// 179 and 195, then every 200 samples again. One-shots run out anywhere in their sub-blocks, from
// the second sample to the last; notes start in the sub-block after others left; the list holds
// 1, 4, 5, 8, 9 and up to 12 voices on the way, and at the end a voice that played alone (in the
// one-voice loop) goes back into the lanes as others join it.
constexpr tLaneVoice laneTimeline[] = {
    {.start = 0, .key = 0, .steps = 1, .oscillators = 3, .runsOut = 0, .release = 70, .fade = -1},
    {.start = 0, .key = 4, .steps = 3, .oscillators = 3, .runsOut = 61, .release = -1, .fade = -1},
    {.start = 0, .key = 7, .steps = 1, .oscillators = 1, .runsOut = 93, .release = -1, .fade = -1},
    {.start = 0, .key = -12, .steps = 2, .oscillators = 3, .runsOut = 0, .release = -1, .fade = 12},
    {.start = 0, .key = 12, .steps = 1, .oscillators = 3, .runsOut = 0, .release = 30, .fade = -1},
    {.start = 8, .key = 5, .steps = 5, .oscillators = 3, .runsOut = 0, .release = 60, .fade = -1},
    {.start = 8, .key = 9, .steps = 1, .oscillators = 3, .runsOut = 240, .release = -1, .fade = -1},
    {.start = 8, .key = -5, .steps = 4, .oscillators = 3, .runsOut = 0, .release = 40, .fade = -1},
    {.start = 8, .key = 2, .steps = 1, .oscillators = 2, .runsOut = 0, .release = -1, .fade = -1},
    {.start = 10, .key = 14, .steps = 1, .oscillators = 3, .runsOut = 410, .release = -1, .fade = -1},
    {.start = 11, .key = -7, .steps = 2, .oscillators = 3, .runsOut = 0, .release = 50, .fade = -1},
    {.start = 11, .key = 3, .steps = 1, .oscillators = 3, .runsOut = 333, .release = -1, .fade = -1},
    {.start = 14, .key = 10, .steps = 3, .oscillators = 3, .runsOut = 0, .release = -1, .fade = 45},
    {.start = 20, .key = -2, .steps = 1, .oscillators = 3, .runsOut = 555, .release = -1, .fade = -1},
    {.start = 20, .key = 6, .steps = 2, .oscillators = 1, .runsOut = 0, .release = 88, .fade = -1},
    {.start = 33, .key = 1, .steps = 1, .oscillators = 3, .runsOut = 0, .release = 80, .fade = -1},
    {.start = 46, .key = -9, .steps = 4, .oscillators = 3, .runsOut = 866, .release = -1, .fade = -1},
    {.start = 51, .key = 8, .steps = 1, .oscillators = 3, .runsOut = 0, .release = -1, .fade = 75},
    {.start = 106, .key = 0, .steps = 1, .oscillators = 3, .runsOut = 0, .release = -1, .fade = -1},
    {.start = 106, .key = 4, .steps = 2, .oscillators = 3, .runsOut = 1438, .release = -1, .fade = -1},
    {.start = 107, .key = -3, .steps = 1, .oscillators = 3, .runsOut = 0, .release = -1, .fade = -1},
};
constexpr int numLaneVoices = static_cast<int>(std::size(laneTimeline));
constexpr int numLaneSubBlocks = 120;
// A release reaches silence on the last sample of its third sub-block.
constexpr int releaseSubBlocks = 3;
// Of a one-shot on both oscillators, the second runs out this many samples after the first.
constexpr int secondRunsOutLater = 29;

// The sample the timeline's sub-block `b` begins on.
int laneBlockStart(int b) {
    int sample = 0;
    for (int i = 0; i < b; ++i)
        sample += subBlockLengths[i % std::size(subBlockLengths)];
    return sample;
}

// The voices of a case: all alike (both oscillators, one step: the groups are runs of the list),
// of the timeline's steps on both oscillators, or of its steps and oscillators.
enum class tLaneMix { alike, steps, stepsAndOscillators };

tLaneVoice laneVoice(tLaneMix mix, int i) {
    tLaneVoice voice = laneTimeline[i];
    if (mix == tLaneMix::alike) voice.steps = 1;
    if (mix != tLaneMix::stepsAndOscillators) voice.oscillators = 3;
    return voice;
}

// The waves of a case's voices: a looped one, and per one-shot oscillator a wave just as long as
// the voice reads by the sample it runs out on.
class tLaneWaves {
public:
    tLaneWaves(tLaneMix mix, int note, double rate) {
        const tSample& looped = store.emplace_back(testWave(3000), 1001).sample;
        for (int i = 0; i < numLaneVoices; ++i) {
            const tLaneVoice v = laneVoice(mix, i);
            for (int o = 0; o < 2; ++o) {
                wave[i][o] = &looped;
                if (v.runsOut == 0) continue;
                const int life = v.runsOut + o * secondRunsOutLater - laneBlockStart(v.start);
                const double read = life * v.steps * static_cast<double>(laneStep(note, v.key, rate));
                wave[i][o] = &store.emplace_back(testWave(std::max(8, static_cast<int>(read))), 0).sample;
            }
        }
    }
    const tSample* at(int voice, int oscillator) const { return wave[voice][oscillator]; }

    // The oscillator step of a voice of the timeline.
    static float laneStep(int note, int key, double rate) {
        return stepAt(rate, std::clamp(note + key, 0, 127) * static_cast<double>(pitchUnit), true, 0);
    }

private:
    std::deque<tFixtureSample> store;
    const tSample* wave[numLaneVoices][2]{};
};

// What a voice keeps from one sub-block to the next, as the reference shows it.
struct tKeptState {
    int block;
    int voice; // in the timeline
    double position[2];
    double filter[numFilterStates];
    float level;
};

// The row's calls into the renderers (or, with `reference`, voice after voice into the reference)
// and its reading of what a voice keeps: the one place where the row meets the renderers' interface.
void renderLaneMelodyVoices(bool reference, const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out,
                            int count) {
    (reference ? renderReference : renderMelodyVoices)(jobs, numJobs, stages, out, count);
}

void renderLaneDrumVoices(bool reference, tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    (reference ? renderDrumReference : renderDrumVoices)(jobs, numJobs, sends, count);
}

// After sub-block `block`: the positions of the oscillators that play, `states` filter memories
// and the envelope's level.
tKeptState keptState(const tPoly& v, int block, const std::array<bool, 2>& playing, int states) {
    tKeptState kept{};
    kept.block = block;
    kept.voice = v.serial;
    for (int o = 0; o < 2; ++o)
        kept.position[o] = playing[static_cast<size_t>(o)] ? oscPosition(v.position[o]) : 0.0;
    std::copy_n(v.filterState, states, kept.filter);
    kept.level = v.ampEnv.level;
    return kept;
}

struct tLaneRun {
    std::vector<float> out;       // the channel's sum (drums: the buses interleaved as above)
    std::vector<int> leftAfter;   // per voice of the timeline, the sub-block after which it left
    std::vector<int> counts;      // the voices of every sub-block
    std::vector<tKeptState> kept; // every voice that goes on, after each sub-block
    int rejoins = 0;              // notes started right after a voice left
};

// The records of the channel, as the engine keeps them; `serial` holds the voice's place in the
// timeline. Voices start and leave here and nowhere else.
class tLaneChannel {
public:
    tLaneChannel() { run.leftAfter.assign(numLaneVoices, -1); }

    // The envelope for sub-block `b`: an attack of 40 samples, then steady; the release runs down
    // to silence over releaseSubBlocks, the fade as the renderers fade a stolen voice.
    static void stepLaneEnvelope(tPoly& v, int age, int b, int count) {
        const tLaneVoice& plan = laneTimeline[v.serial];
        if (b == plan.fade) {
            v.flags |= tPoly::fadeRequest;
            v.ampEnv.state = envRelease;
        }
        if (v.flags & (tPoly::fadeRequest | tPoly::fading)) {
            fadeVoiceProcess(v, count);
            return;
        }
        tEnvFollower& env = v.ampEnv;
        if (plan.release < 0 || b < plan.release) {
            stepEnvelope(env, age, count, numLaneSubBlocks, b);
            return;
        }
        if (b == plan.release) {
            env.state = envRelease;
            env.releaseLevel = env.level;
        }
        const float rest = static_cast<float>(plan.release + releaseSubBlocks - 1 - b) / releaseSubBlocks;
        env.position = envTop * rest;
        env.step = (env.releaseLevel * rest - env.level) / static_cast<float>(count);
    }

    // Runs the timeline: in every sub-block, the notes that start in it (`start (voice, record)`
    // sets a new voice up and returns the oscillators that play), then `render (b, sample, count)`
    // (each voice's sub-block, every voice rendered, the output kept), then the ended voices leave.
    template <typename Start, typename Render> tLaneRun runTimeline(Start start, Render render, int states) {
        int sample = 0;
        for (int b = 0; b < numLaneSubBlocks; ++b) {
            const int count = subBlockLengths[b % std::size(subBlockLengths)];
            for (int i = 0; i < numLaneVoices; ++i)
                if (laneTimeline[i].start == b) playing[i] = start(i, startVoice(i));
            render(b, sample, count);
            endSubBlock(b, states);
            sample += count;
        }
        return run;
    }

    int voices() const { return count; }
    tPoly& operator[](int i) { return poly[i]; }

    tLaneRun run;

private:
    tPoly& startVoice(int voice) {
        tPoly& v = poly[count++];
        v = {};
        v.serial = voice;
        v.firstRender = 1;
        v.position[0] = v.position[1] = {1, 0.0f};
        v.ampEnv = {envAttack, 0.0, 0.0f, 0.0f, 0.0f};
        if (left) ++run.rejoins;
        return v;
    }

    // After sub-block `b`: what every voice that goes on keeps (the positions of the oscillators
    // that play, `states` filter memories), then, from the last voice down, a voice in its
    // release at position 0 leaves.
    void endSubBlock(int b, int states) {
        run.counts.push_back(count);
        for (int i = 0; i < count; ++i) {
            const tPoly& v = poly[i];
            if (v.ampEnv.state == envRelease && v.ampEnv.position <= 0.0) continue;
            run.kept.push_back(keptState(v, b, playing[v.serial], states));
        }
        left = false;
        for (int i = count - 1; i >= 0; --i) {
            const tEnvFollower& env = poly[i].ampEnv;
            if (env.state != envRelease || env.position > 0.0) continue;
            run.leftAfter[static_cast<size_t>(poly[i].serial)] = b;
            std::copy(poly + i + 1, poly + count, poly + i);
            --count;
            left = true;
        }
    }

    tPoly poly[numLaneVoices]{};
    std::array<bool, 2> playing[numLaneVoices]{};
    int count = 0;
    bool left = false; // a voice left after the last sub-block
};

// A case of the timeline: a patch, the note the voices' keys are counted from, the output rate.
template <typename Patch> struct tLaneCase {
    Patch patch;
    int note;
    double rate;
};

template <typename Patch> void PrintTo(const tLaneCase<Patch>& c, std::ostream* os) {
    *os << c.patch.name << ", note " << c.note << ", " << c.rate << " Hz";
}

template <typename Patch> std::string laneCaseName(const testing::TestParamInfo<tLaneCase<Patch>>& info) {
    return info.param.patch.name + "_note" + std::to_string(info.param.note) + "_" +
           rateName(info.param.rate);
}

// Every patch with a low note at a high rate (steps of a fraction of a frame) and a high one at a
// low rate (several frames a step).
template <typename Patch> std::vector<tLaneCase<Patch>> laneCases(const std::vector<Patch>& patches) {
    std::vector<tLaneCase<Patch>> cases;
    for (const Patch& p : patches)
        for (const auto& [note, rate] : {std::pair{48, 96000.0}, std::pair{72, 22050.0}})
            cases.push_back({p, note, rate});
    return cases;
}

struct tLaneMelodyPatch {
    std::string name;
    tLaneMix mix;
    int32_t slope = 2;
    float resonance = 0.3f;
    float controlFrom = 0.8f; // each voice's filter control moves from here to controlTo, then stands
    float controlTo = 0.3f;
    float filterMix = 0.0f;
};
using tLaneMelodyCase = tLaneCase<tLaneMelodyPatch>;

// The share of its filter's move a voice has made at `age` samples: voices move at speeds of
// their own, the last of them standing from sample 700 of its life on.
float laneSweep(int voice, int age) {
    return std::min(1.0f, static_cast<float>(age) / (300.0f + 20.0f * voice));
}

// The timeline through the melody renderer (`reference`: voice after voice through the reference),
// the voice `muted` (if any) rendered at no velocity.
tLaneRun renderLaneMelody(const tLaneMelodyCase& c, const tLaneWaves& waves, bool reference, int muted) {
    const tLaneMelodyPatch& p = c.patch;
    tLaneChannel channel;
    const auto start = [&](int i, tPoly& v) {
        const tLaneVoice plan = laneVoice(p.mix, i);
        const std::array<bool, 2> playing = {(plan.oscillators & 1) != 0, (plan.oscillators & 2) != 0};
        v.subVoices = plan.steps;
        for (int o = 0; o < 2; ++o) {
            v.sample[o] = const_cast<tSample*>(waves.at(i, o));
            // An oscillator that does not play has stopped, as one without a wave has.
            v.increment[o] =
                playing[static_cast<size_t>(o)] ? tLaneWaves::laneStep(c.note, plan.key, c.rate) : 0.0f;
        }
        filterDesign(p.controlFrom, p.resonance, p.slope, c.rate * plan.steps, v.filterCoef);
        return playing;
    };
    const auto render = [&](int b, int sample, int count) {
        const float n = static_cast<float>(count);
        float oscMix[maxSubBlock];
        float filterMix[maxSubBlock];
        setMixes(sample, count, p.filterMix, oscMix, filterMix);
        tMelodyVoiceJob jobs[numLaneVoices];
        for (int j = 0; j < channel.voices(); ++j) {
            tPoly& v = channel[j];
            const int i = v.serial;
            const tLaneVoice plan = laneVoice(p.mix, i);
            const int age = sample - laneBlockStart(plan.start);
            tLaneChannel::stepLaneEnvelope(v, age, b, count);
            tMelodyVoiceJob& job = jobs[j];
            job = {};
            tMelodyVoiceRun& run = job.run;
            run.voice = &v;
            run.subVoices = plan.steps;
            const float control = p.controlFrom + laneSweep(i, age + count) * (p.controlTo - p.controlFrom);
            double coefTo[numFilterCoefs];
            filterDesign(control, p.resonance, p.slope, c.rate * plan.steps, coefTo);
            for (int k = 0; k < numFilterCoefs; ++k) {
                run.coef[k] = v.filterCoef[k];
                run.coefStep[k] = (coefTo[k] - v.filterCoef[k]) / (static_cast<double>(count) * plan.steps);
                job.ramp = job.ramp || run.coefStep[k] != 0.0;
            }
            std::copy_n(coefTo, numFilterCoefs, v.filterCoef);
            run.velFactor = i == muted ? 0.0f : (0.9f - 0.02f * i) / 32768.0f;
            run.velFactorStep = i == muted ? 0.0f : 0.0001f / 32768.0f / n;
            run.oscMix = oscMix;
            run.filterMix = filterMix;
            const int first = plan.oscillators & 1 ? 0 : 1;
            run.samples[0] = v.sample[first];
            run.oscillators[0] = first;
            run.samples[1] = v.sample[1];
            run.oscillators[1] = 1;
            job.both = plan.oscillators == 3;
        }
        float out[maxSubBlock] = {};
        renderLaneMelodyVoices(reference, jobs, channel.voices(), p.slope, out, count);
        channel.run.out.insert(channel.run.out.end(), out, out + count);
    };
    return channel.runTimeline(start, render, 2 * (p.slope == 1 ? 1 : 2));
}

struct tLaneDrumPatch {
    std::string name;
    bool sweep = false; // each voice's filter moves, then stands
    bool sends = false;
    bool alternate = false; // every other voice of the timeline reads backwards
    float resonance = 0.3f;
};
using tLaneDrumCase = tLaneCase<tLaneDrumPatch>;

// The timeline through the drum renderer, as renderLaneMelody through the melody one: one step per
// sample, on the first oscillator, into two pairs and the send buses.
tLaneRun renderLaneDrum(const tLaneDrumCase& c, const tLaneWaves& waves, bool reference, int muted) {
    const tLaneDrumPatch& p = c.patch;
    tLaneChannel channel;
    const auto start = [&](int i, tPoly& v) {
        v.subVoices = 1;
        v.sample[0] = const_cast<tSample*>(waves.at(i, 0));
        v.increment[0] = tLaneWaves::laneStep(c.note, laneTimeline[i].key, c.rate);
        filterDesign(0.7f, p.resonance, 2, c.rate, v.filterCoef);
        return std::array<bool, 2>{true, false};
    };
    const auto render = [&](int b, int sample, int count) {
        const float n = static_cast<float>(count);
        float buses[8][maxSubBlock] = {}; // two pairs, then the send buses
        tDrumVoiceJob jobs[numLaneVoices];
        for (int j = 0; j < channel.voices(); ++j) {
            tPoly& v = channel[j];
            const int i = v.serial;
            const int age = sample - laneBlockStart(laneTimeline[i].start);
            tLaneChannel::stepLaneEnvelope(v, age, b, count);
            tDrumVoiceJob& job = jobs[j];
            job = {};
            job.voice = &v;
            job.reverse = p.alternate && i % 2 == 1;
            job.sweep = p.sweep;
            tDrumVoiceRun& run = job.run;
            std::copy_n(v.filterCoef, numFilterCoefs, run.coef);
            if (p.sweep) {
                filterDesign(0.7f - 0.5f * laneSweep(i, age + count), p.resonance, 2, c.rate, v.filterCoef);
                for (int k = 0; k < numFilterCoefs; ++k)
                    run.coefStep[k] = (v.filterCoef[k] - run.coef[k]) / count;
            }
            const float gain = i == muted ? 0.0f : 1.0f;
            setDrumRamps(run, i, gain * (0.8f - 0.02f * i), gain * 0.05f, 0.2f + 0.03f * i, n, buses);
        }
        renderLaneDrumVoices(reference, jobs, channel.voices(), p.sends, count);
        for (int k = 0; k < count; ++k)
            for (const auto& bus : buses)
                channel.run.out.push_back(bus[k]);
    };
    return channel.runTimeline(start, render, numFilterStates);
}

// Each voice's own sound in a run: the run's sum less the sum with the voice muted. `render` runs
// the timeline with the voice it is given muted.
template <typename Render>
std::vector<std::vector<float>> laneVoiceSounds(const tLaneRun& whole, Render render) {
    std::vector<std::vector<float>> sounds;
    for (int i = 0; i < numLaneVoices; ++i) {
        const tLaneRun muted = render(i);
        std::vector<float>& sound = sounds.emplace_back(whole.out.size());
        for (size_t k = 0; k < sound.size() && k < muted.out.size(); ++k)
            sound[k] = whole.out[k] - muted.out[k];
    }
    return sounds;
}

// The samples of the run on which a voice went silent while its record stayed in the list to the
// end of the sub-block: `frame` values per sample.
int silentInsideSubBlocks(const std::vector<std::vector<float>>& sounds, int frame) {
    std::vector<bool> begins(sounds.front().size() / static_cast<size_t>(frame) + 1, false);
    for (int b = 0; b <= numLaneSubBlocks; ++b)
        begins[static_cast<size_t>(laneBlockStart(b))] = true;
    int inside = 0;
    for (const std::vector<float>& sound : sounds) {
        size_t last = sound.size();
        while (last > 0 && sound[last - 1] == 0.0f)
            --last;
        const size_t silentFrom = (last + static_cast<size_t>(frame) - 1) / static_cast<size_t>(frame);
        if (last < sound.size() && !begins[silentFrom]) ++inside;
    }
    return inside;
}

// Close enough to the reference's: positions to a thousandth of a frame, the envelope's level to
// 1e-4, filter memories to a thousandth of the larger of their size and a full 16-bit wave. A lane
// holding another voice's values, or stale ones, is off by far more.
bool keptAsReference(const tKeptState& got, const tKeptState& want) {
    if (got.block != want.block || got.voice != want.voice) return false;
    bool close = std::fabs(got.level - want.level) <= 1e-4f;
    for (int o = 0; o < 2; ++o)
        close = close && std::fabs(got.position[o] - want.position[o]) <= 1e-3;
    double size = 32768.0;
    for (double memory : want.filter)
        size = std::max(size, std::fabs(memory));
    for (int s = 0; s < numFilterStates; ++s)
        close = close && std::fabs(got.filter[s] - want.filter[s]) <= 1e-3 * size;
    return close;
}

std::ostream& operator<<(std::ostream& os, const tKeptState& k) {
    os << "voice " << k.voice << " after sub-block " << k.block << ": positions " << k.position[0] << ", "
       << k.position[1] << ", level " << k.level << ", filter";
    for (double s : k.filter)
        os << " " << s;
    return os;
}

// Runs the timeline through the reference and through every path this processor runs, and holds
// each path to the reference: the same voices leaving after the same sub-blocks, what every voice
// keeps close to the reference's after every sub-block, and the sum and every voice's own sound
// 90 dB below the signal. `render (reference, muted)` runs the timeline once; `frame` is the
// number of values per sample of its output.
template <typename Render> void expectLaneRunsAsReference(Render render, int frame) {
    const tLaneRun want = render(true, -1);
    const std::vector<std::vector<float>> wantSounds =
        laneVoiceSounds(want, [&](int muted) { return render(true, muted); });
    // The run must do what it is for.
    for (int voices : {1, 4, 5, 8, 9})
        ASSERT_NE(std::find(want.counts.begin(), want.counts.end(), voices), want.counts.end())
            << "no sub-block of " << voices << " voices";
    ASSERT_GE(want.rejoins, 4) << "notes must start right after voices left";
    ASSERT_GE(silentInsideSubBlocks(wantSounds, frame), 6) << "voices must end inside sub-blocks";
    for (int i = 0; i < numLaneVoices; ++i)
        ASSERT_GE(onset(wantSounds[static_cast<size_t>(i)]), 0) << "voice " << i << " must sound";

    const tLanesScope keep;
    for (tVoiceLanes lanes : pathsHere()) {
        SCOPED_TRACE(voiceLanesName(lanes));
        ASSERT_TRUE(forceVoiceLanes(lanes));
        const tLaneRun got = render(false, -1);
        ASSERT_EQ(got.out.size(), want.out.size());
        EXPECT_EQ(got.leftAfter, want.leftAfter);
        EXPECT_EQ(got.counts, want.counts);
        EXPECT_LE(differenceDb(got.out, want.out), -90.0);
        EXPECT_EQ(got.kept.size(), want.kept.size());
        for (size_t k = 0; k < std::min(got.kept.size(), want.kept.size()); ++k)
            if (!keptAsReference(got.kept[k], want.kept[k])) {
                ADD_FAILURE() << "kept " << got.kept[k] << "\nwant " << want.kept[k];
                break;
            }
        const std::vector<std::vector<float>> gotSounds =
            laneVoiceSounds(got, [&](int muted) { return render(false, muted); });
        for (int i = 0; i < numLaneVoices; ++i) {
            const auto at = static_cast<size_t>(i);
            EXPECT_LE(differenceDb(gotSounds[at], wantSounds[at]), -90.0) << "voice " << i;
            EXPECT_EQ(onset(gotSounds[at]), onset(wantSounds[at])) << "voice " << i;
        }
    }
}

class MelodyVoiceLanes : public testing::TestWithParam<tLaneMelodyCase> {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
};

TEST_P(MelodyVoiceLanes, VoicesStartingAndEndingInsideSubBlocksSoundAsTheReference) {
    const tLaneMelodyCase& c = GetParam();
    const tLaneWaves waves(c.patch.mix, c.note, c.rate);
    expectLaneRunsAsReference(
        [&](bool reference, int muted) { return renderLaneMelody(c, waves, reference, muted); }, 1);
}

std::vector<tLaneMelodyCase> laneMelodyCases() {
    const std::vector<tLaneMelodyPatch> patches = {
        {.name = "alike", .mix = tLaneMix::alike},
        {.name = "alike_one_stage_sweep_up",
         .mix = tLaneMix::alike,
         .slope = 1,
         .controlFrom = 0.2f,
         .controlTo = 0.9f},
        {.name = "mixed_steps", .mix = tLaneMix::steps, .controlFrom = 0.3f, .controlTo = 0.8f},
        {.name = "mixed_steps_resonant_filter_mix",
         .mix = tLaneMix::steps,
         .resonance = 0.9f,
         .controlFrom = 0.6f,
         .controlTo = 0.4f,
         .filterMix = 0.5f},
        {.name = "mixed_oscillators", .mix = tLaneMix::stepsAndOscillators},
        {.name = "mixed_oscillators_one_stage",
         .mix = tLaneMix::stepsAndOscillators,
         .slope = 1,
         .controlFrom = 0.4f,
         .controlTo = 0.7f,
         .filterMix = 0.3f},
    };
    return laneCases(patches);
}

INSTANTIATE_TEST_SUITE_P(Table, MelodyVoiceLanes, testing::ValuesIn(laneMelodyCases()),
                         laneCaseName<tLaneMelodyPatch>);

class DrumVoiceLanes : public testing::TestWithParam<tLaneDrumCase> {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
};

TEST_P(DrumVoiceLanes, VoicesStartingAndEndingInsideSubBlocksSoundAsTheReference) {
    const tLaneDrumCase& c = GetParam();
    const tLaneWaves waves(tLaneMix::alike, c.note, c.rate);
    expectLaneRunsAsReference(
        [&](bool reference, int muted) { return renderLaneDrum(c, waves, reference, muted); }, 8);
}

std::vector<tLaneDrumCase> laneDrumCases() {
    const std::vector<tLaneDrumPatch> patches = {
        {.name = "steady_filter"},
        {.name = "sweeping_sends", .sweep = true, .sends = true},
        {.name = "both_directions_sweeping", .sweep = true, .alternate = true, .resonance = 0.9f},
    };
    return laneCases(patches);
}

INSTANTIATE_TEST_SUITE_P(Table, DrumVoiceLanes, testing::ValuesIn(laneDrumCases()),
                         laneCaseName<tLaneDrumPatch>);

// ---- Voices entering and leaving groups mid-block ------------------------------------------------

struct tStormRun {
    std::vector<float> out;
    std::vector<int> voiceCounts;   // sounding voices of the three channels after every 64 samples
    std::vector<int> oneShotCounts; // of the channel of one-shots alone
};

// The channel whose notes play one-shots: a wave on each oscillator, of other lengths, so that a
// voice's first oscillator stops before its second and the voice ends inside a sub-block.
constexpr int oneShotChannel = 2;

tRenderSetup stormSetup() {
    tRenderSetup setup;
    const auto oneShot = [](int frames) {
        std::vector<int16_t> wave = testWave(frames);
        return tSampleData{44100, 0, wave};
    };
    setup.probeSamples = {oneShot(700), oneShot(450)};
    setup.probeWaves = {{"One-shot", 1, {{probeSampleBank, 0, 69, 127}}},
                        {"One-shot short", 1, {{probeSampleBank, 1, 69, 127}}}};
    return setup;
}

// A storm of notes on two channels at odd offsets, past the voice limit so that voices are stolen,
// with releases between; and on a third, bursts of one-shots that take it through 5, 8 and 9
// voices and more, ending by themselves while new ones start. Every note starts inside the 16
// samples of a sub-block, which the block loop ends there. Rendered through a whole instrument on
// one path.
tStormRun renderStorm(tVoiceLanes lanes) {
    tRenderHarness h(stormSetup());
    EXPECT_TRUE(h.built()) << h.error();
    tStormRun run;
    if (!h.built()) return run;
    for (int ch : {0, 1, oneShotChannel})
        h.setUpQuiet(ch);
    h.set(oneShotChannel, "Chan.On/off", 1.0f);
    h.set(oneShotChannel, "Osc.1.Wave", waveValue(probeWave(1)));
    h.set(oneShotChannel, "Osc.2.Wave", waveValue(probeWave(2)));
    h.leadIn(4096);
    // Built after the instance chose its path.
    EXPECT_TRUE(forceVoiceLanes(lanes));
    const int64_t start = h.position();
    for (int i = 0; i < 90; ++i) {
        const int64_t at = start + 7 + 37 * i + (i % 5) * 3;
        const auto ch = static_cast<uint8_t>(i % 2);
        const auto key = static_cast<uint8_t>(30 + (i * 11) % 70);
        h.midi(at, static_cast<uint8_t>(0x90 | ch), key, static_cast<uint8_t>(40 + (i * 13) % 87));
        if (i % 3 != 0) h.midi(at + 211 + (i % 7) * 29, static_cast<uint8_t>(0x80 | ch), key, 0);
    }
    // Bursts of 5, 3, 1, 2, 4, 6, 5 and 7 notes; the keys around the waves' root set how long each
    // plays and how many steps it takes per sample.
    constexpr int bursts[][2] = {{100, 5}, {160, 3},  {230, 1},  {290, 2},
                                 {700, 4}, {1100, 6}, {1600, 5}, {2400, 7}};
    int n = 0;
    for (const auto& [from, notes] : bursts)
        for (int k = 0; k < notes; ++k, ++n) {
            const auto key = static_cast<uint8_t>(57 + (n * 7) % 30);
            h.midi(start + from + 9 * k + n % 3, 0x90 | oneShotChannel, key, 100);
        }
    for (int64_t done = 0; done < 6000; done += 64) {
        const tRenderOutput o = h.render(64);
        run.out.insert(run.out.end(), o.left().begin(), o.left().end());
        int voices = 0;
        for (int ch : {0, 1, oneShotChannel})
            voices += h.engine().stateLive.chan[ch].voiceCount;
        run.voiceCounts.push_back(voices);
        run.oneShotCounts.push_back(h.engine().stateLive.chan[oneShotChannel].voiceCount);
    }
    return run;
}

// The largest change from one sample to the next.
float largestStep(const std::vector<float>& x) {
    float largest = 0.0f;
    for (size_t k = 1; k < x.size(); ++k)
        largest = std::max(largest, std::fabs(x[k] - x[k - 1]));
    return largest;
}

TEST(VoiceLanes, ANoteStormSoundsAsTheScalarPathWithTheSameVoices) {
    const tLanesScope keep;
    const tStormRun want = renderStorm(tVoiceLanes::scalar);
    ASSERT_FALSE(want.out.empty());
    ASSERT_GT(*std::max_element(want.voiceCounts.begin(), want.voiceCounts.end()), 8)
        << "the storm must fill more than one group";
    // One note at a time, from none past 9: the one-shots' channel rendered 5, 8 and 9 voices, and
    // they all ended by themselves.
    ASSERT_GE(*std::max_element(want.oneShotCounts.begin(), want.oneShotCounts.end()), 10);
    ASSERT_EQ(want.oneShotCounts.back(), 0) << "the one-shots must end";
    for (tVoiceLanes lanes : pathsHere()) {
        if (lanes == tVoiceLanes::scalar) continue;
        SCOPED_TRACE(voiceLanesName(lanes));
        const tStormRun got = renderStorm(lanes);
        ASSERT_EQ(got.out.size(), want.out.size());
        EXPECT_EQ(got.voiceCounts, want.voiceCounts);
        EXPECT_EQ(got.oneShotCounts, want.oneShotCounts);
        EXPECT_LE(differenceDb(got.out, want.out), -90.0);
        EXPECT_LE(largestStep(got.out), largestStep(want.out) * 1.001f);
        EXPECT_EQ(onset(got.out), onset(want.out));
    }
}

} // namespace
