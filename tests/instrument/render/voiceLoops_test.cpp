// The renderers' per-sample voice loops against the frozen reference copy (tests/support): a table
// of melody and drum patches, notes across the keyboard and three output rates, each voice rendered
// through a run of sub-blocks of uneven lengths with its pitch, filter and envelope moving as the
// renderers move them. The sound must match the reference to 90 dB below the signal, start on the
// same sample and end (a one-shot played out) in the same sub-block.
#include "dsp/lookupTables.h"
#include "instrument/render/melodyDsp.h"
#include "instrument/render/voiceLanes.h"
#include "tests/support/fixtureSample.h"
#include "tests/support/renderHarness.h"
#include "tests/support/voiceLoopOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>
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
        for (int k = 0; k < count; ++k) {
            oscMix[k] = 0.3f + 0.4f * static_cast<float>((sample + k) % 500) / 500.0f;
            filterMix[k] = p.filterMix;
        }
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
    const tFixtureSample wave(testWave(c.patch.frames), c.patch.looped ? 1001 : 0);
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
            run.gain = (0.7f - 0.1f * i) / 32768.0f;
            run.gainStep = 0.05f / 32768.0f / n;
            run.pan = 0.3f + 0.1f * i;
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

// ---- Voices entering and leaving groups mid-block ------------------------------------------------

struct tStormRun {
    std::vector<float> out;
    std::vector<int> voiceCounts; // sounding voices of both channels after every 64 samples
};

// A storm of notes on two channels at odd offsets, past the voice limit so that voices are stolen,
// with releases between, rendered through a whole instrument on one path.
tStormRun renderStorm(tVoiceLanes lanes) {
    tRenderHarness h;
    EXPECT_TRUE(h.built()) << h.error();
    tStormRun run;
    if (!h.built()) return run;
    for (int ch : {0, 1})
        h.setUpQuiet(ch);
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
    for (int64_t done = 0; done < 6000; done += 64) {
        const tRenderOutput o = h.render(64);
        run.out.insert(run.out.end(), o.left().begin(), o.left().end());
        int voices = 0;
        for (int ch : {0, 1})
            voices += h.engine().stateLive.chan[ch].voiceCount;
        run.voiceCounts.push_back(voices);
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
    for (tVoiceLanes lanes : pathsHere()) {
        if (lanes == tVoiceLanes::scalar) continue;
        SCOPED_TRACE(voiceLanesName(lanes));
        const tStormRun got = renderStorm(lanes);
        ASSERT_EQ(got.out.size(), want.out.size());
        EXPECT_EQ(got.voiceCounts, want.voiceCounts);
        EXPECT_LE(differenceDb(got.out, want.out), -90.0);
        EXPECT_LE(largestStep(got.out), largestStep(want.out) * 1.001f);
        EXPECT_EQ(onset(got.out), onset(want.out));
    }
}

} // namespace
