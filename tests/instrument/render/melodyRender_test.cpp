// The melody renderer as it sounds: pitch, tuning, level and pan, envelope times, glide and LFO,
// the filter, and the pedals, each measured on the outputs of a whole instrument.
#include "dsp/lookupTables.h"
#include "instrument/files/config.h"
#include "instrument/render/slew.h"
#include "instrument/syncConfig.h"
#include "tests/support/renderHarness.h"
#include "tests/support/signalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr double rate = 44100.0;
constexpr int ch = 0;

// The probes: constant waves for levels and times (the output is then envelope x gain), a
// one-shot, a sample without frames, and the sine of the default set with key follow off.
constexpr int16_t constantHigh = 16384;
constexpr int16_t constantLow = 4096;
constexpr int constantWave = probeWave(1);
constexpr int constantLowWave = probeWave(2);
constexpr int oneShotWave = probeWave(3);
constexpr int emptyWave = probeWave(4);
constexpr int fixedSineWave = probeWave(5);
constexpr int oneShotFrames = 441;

tRenderSetup probes() {
    tRenderSetup setup;
    setup.probeSamples = {
        {44100, 1, std::vector<int16_t>(100, constantHigh)},
        {44100, 1, std::vector<int16_t>(100, constantLow)},
        {44100, 0, std::vector<int16_t>(oneShotFrames, 8192)},
        {44100, 0, {}},
    };
    setup.probeWaves = {
        {"Constant", 1, {{probeSampleBank, 0, 69, 127}}},
        {"Constant Low", 1, {{probeSampleBank, 1, 69, 127}}},
        {"One-shot", 1, {{probeSampleBank, 2, 69, 127}}},
        {"Empty", 1, {{probeSampleBank, 3, 69, 127}}},
        {"Fixed Sine", 0, {{0, 0, 60, 127}}},
    };
    return setup;
}

// The value of an integer parameter of range low..high.
float integerValue(int value, int low, int high) {
    return static_cast<float>(value - low) / static_cast<float>(high - low);
}

double semitonesToHz(double note) {
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

double mean(const std::vector<float>& signal, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += signal[i];
    return sum / static_cast<double>(to - from);
}

void noteOn(Ondrix& e, int key, int velocity = 127, int chan = ch) {
    e.noteOn(chan, chan, key, velocity, false, false, 0, -1);
}

void noteOff(Ondrix& e, int key, int chan = ch) {
    e.noteOff(chan, chan, key, false);
}

// A harness whose channel 1 plays oscillator 1 alone, without vibrato or sends, after its lead-in.
class MelodyRender : public ::testing::Test {
protected:
    // Also called again inside a test for a fresh instrument: the old one and its folder go first.
    void SetUp() override {
        h.reset();
        h = std::make_unique<tRenderHarness>(probes());
        ASSERT_TRUE(h->built()) << h->error();
        h->setUpQuiet(ch);
        wave(sineWave);
    }
    void TearDown() override { h.reset(); }

    void wave(int first, int second = 0) {
        h->set(ch, "Osc.1.Wave", waveValue(first));
        h->set(ch, "Osc.2.Wave", waveValue(second));
    }
    // Renders `seconds` of a note started now, after the lead-in.
    tRenderOutput play(int key, double seconds, int velocity = 127) {
        h->leadIn();
        h->at(h->position(), [=](Ondrix& e) { noteOn(e, key, velocity); });
        return h->render(static_cast<int64_t>(seconds * rate));
    }
    // The pitch of a note over one second, after 50 ms of settling.
    double pitchOf(int key) {
        const tRenderOutput out = play(key, 1.1);
        return dftPeakHz(slice(out.left(), 2205, 2205 + 44100), rate, 20.0, 20000.0);
    }

    std::unique_ptr<tRenderHarness> h;
};

// ---- Pitch -------------------------------------------------------------------------------------

TEST_F(MelodyRender, NotesSoundAtTheirPitchWithEveryDetune) {
    struct tCase {
        std::string name;
        int key;
        std::vector<std::pair<std::string, float>> params;
        double expected; // in semitones, 69 = 440 Hz
    };
    const std::vector<tCase> cases = {
        {"note 45", 45, {}, 45.0},
        {"note 69", 69, {}, 69.0},
        {"note 81", 81, {}, 81.0},
        {"note 100", 100, {}, 100.0},
        {"semitone +12", 69, {{"Osc.1.Semitone", integerValue(12, -48, 48)}}, 81.0},
        {"semitone -12", 69, {{"Osc.1.Semitone", integerValue(-12, -48, 48)}}, 57.0},
        {"finetone 0", 69, {{"Osc.1.Finetone", 0.0f}}, 68.0},
        {"finetone 1", 69, {{"Osc.1.Finetone", 1.0f}}, 70.0},
        {"master tune 0", 69, {{"Master.Tune", 0.0f}}, 68.0},
        {"master tune 1", 69, {{"Master.Tune", 1.0f}}, 70.0},
        {"channel transpose +7", 60, {{"Chan.Transpose", integerValue(7, -48, 48)}}, 67.0},
        {"master transpose -5", 60, {{"Master.Transpose", integerValue(-5, -48, 48)}}, 55.0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const auto& [name, value] : c.params)
            h->set(name.rfind("Master.", 0) == 0 ? -1 : ch, name, value);
        EXPECT_NEAR(centsBetween(pitchOf(c.key), semitonesToHz(c.expected)), 0.0, 0.5);
    }
}

TEST_F(MelodyRender, ThePitchBendMovesByItsRange) {
    struct tCase {
        int range;
        int bend;
        double semitones;
    };
    for (const tCase& c : {tCase{12, 16383, 12.0 * 16383.0 / 8192.0 - 12.0}, tCase{12, 0, -12.0},
                           tCase{2, 0, -2.0}, tCase{0, 16383, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "range " << c.range << ", bend " << c.bend);
        SetUp();
        h->set(ch, "Pitch Bend Range", integerValue(c.range, 0, 24));
        h->engine().chanMIDI[ch].pitchBend = c.bend;
        EXPECT_NEAR(centsBetween(pitchOf(69), semitonesToHz(69.0 + c.semitones)), 0.0, 1.0);
    }
}

TEST_F(MelodyRender, AWaveWithoutKeyFollowSoundsOnePitchForEveryKeyAndBend) {
    for (const int key : {30, 69, 110})
        for (const int bend : {0, 8192, 16383}) {
            SCOPED_TRACE(testing::Message() << "key " << key << ", bend " << bend);
            SetUp();
            wave(fixedSineWave);
            h->engine().chanMIDI[ch].pitchBend = bend;
            EXPECT_NEAR(centsBetween(pitchOf(key), 440.0), 0.0, 0.5);
        }
    // It still follows its semitones and the master tune.
    SetUp();
    wave(fixedSineWave);
    h->set(ch, "Osc.1.Semitone", integerValue(-12, -48, 48));
    h->setGlobal("Master.Tune", 1.0f);
    EXPECT_NEAR(centsBetween(pitchOf(90), 220.0 * std::exp2(1.0 / 12.0)), 0.0, 0.5);
}

TEST_F(MelodyRender, TheArabicScaleRetunesItsPitchClassesInEveryOctave) {
    struct tCase {
        int key;
        double cents;
    };
    const tCase cases[] = {{60, 0},  {61, 50},  {64, -50}, {68, -50}, {71, -50},
                           {73, 50}, {76, -50}, {80, -50}, {83, -50}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.key);
        SetUp();
        h->engine().setTuningScale(6);
        EXPECT_NEAR(centsBetween(pitchOf(c.key), semitonesToHz(c.key)), c.cents, 0.5);
    }
}

// ---- Level and pan -----------------------------------------------------------------------------

TEST_F(MelodyRender, LevelsAndPansFollowTheirLaws) {
    constexpr double full = constantHigh / 32768.0; // the constant wave at unity gain
    struct tCase {
        std::string name;
        std::function<void(tRenderHarness&)> setUp;
        int velocity;
        double left; // expected level of each side, parts of full
        double right;
    };
    const std::vector<tCase> cases = {
        {"defaults", [](tRenderHarness&) {}, 127, 0.5, 0.5},
        {"MIDI volume 50",
         [](tRenderHarness& r) {
             r.engine().chanMIDI[ch].midiVolume[0] = r.engine().chanMIDI[ch].midiVolume[1] = 50.0f;
         },
         127, 0.25, 0.25},
        {"expression 64",
         [](tRenderHarness& r) {
             r.engine().chanMIDI[ch].midiExpression[0] = r.engine().chanMIDI[ch].midiExpression[1] = 64.0f;
         },
         127, 0.5 * 64.0 / 127.0, 0.5 * 64.0 / 127.0},
        {"velocity 64 at full velocity amount",
         [](tRenderHarness& r) { r.set(ch, "Amp.Env.Vel.Amount", 1.0f); }, 64,
         0.5 * std::pow(64.0 / 127.0, 3.0), 0.5 * std::pow(64.0 / 127.0, 3.0)},
        {"pan left", [](tRenderHarness& r) { r.set(ch, "Chan.Pan", 0.0f); }, 127, 1.0, 0.0},
        {"MIDI pan 127",
         [](tRenderHarness& r) {
             r.engine().chanMIDI[ch].midiPan[0] = r.engine().chanMIDI[ch].midiPan[1] = 127.0f;
         },
         127, 1.0 - 0.9921875, 0.9921875},
        {"MIDI pan 32",
         [](tRenderHarness& r) {
             r.engine().chanMIDI[ch].midiPan[0] = r.engine().chanMIDI[ch].midiPan[1] = 32.0f;
         },
         127, 0.75, 0.25},
        {"channel volume -6 dB", [](tRenderHarness& r) { r.set(ch, "Chan.Volume", 0.5f); }, 127, 0.25, 0.25},
        {"master volume 1", [](tRenderHarness& r) { r.setGlobal("Master.Volume", 1.0f); }, 127, 1.0, 1.0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        wave(constantWave);
        c.setUp(*h);
        const tRenderOutput out = play(60, 0.2, c.velocity);
        EXPECT_NEAR(decibels(mean(out.left(), 1000, 8000) / (full * c.left)), 0.0, 0.1);
        if (c.right > 0.0)
            EXPECT_NEAR(decibels(mean(out.right(), 1000, 8000) / (full * c.right)), 0.0, 0.1);
        else
            EXPECT_EQ(lastSoundIndex(out.right()), -1);
    }
}

TEST_F(MelodyRender, EachSendTakesTheChannelAfterItsGainAtTheSquareOfItsLevel) {
    constexpr double full = constantHigh / 32768.0;
    const struct {
        const char* name;
        bool chorusOn, reverbOn;
        float chorus, reverb; // the channel's send levels
        float volume;         // the channel's, 0.7071068 is unity gain
        float chorusTo;       // the chorus level the channel moves to afterwards
    } cases[] = {
        {"both sends", true, true, 1.0f, 0.5f, 0.7071068f, 0.25f},
        {"the reverb alone", false, true, 1.0f, 0.75f, 0.7071068f, 1.0f},
        {"the chorus alone", true, false, 0.5f, 1.0f, 0.7071068f, 0.0f},
        {"both at half volume", true, true, 0.5f, 1.0f, 0.5f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        wave(constantWave);
        h->set(ch, "Chan.SFX.Chorus", c.chorus);
        h->set(ch, "Chan.SFX.Reverb", c.reverb);
        h->set(ch, "Chan.Volume", c.volume);
        h->set(ch, "Chan.Pan", 0.25f); // the sends take the signal before the pan
        tTapSFX* taps[2] = {c.chorusOn ? &h->tapSend(0) : nullptr, c.reverbOn ? &h->tapSend(1) : nullptr};
        const tRenderOutput out = play(60, 0.2);
        const double gain = 2.0 * c.volume * c.volume;
        EXPECT_NEAR(decibels(mean(out.left(), 1000, 8000) / (full * gain * 0.75)), 0.0, 0.1);
        const float levels[2] = {c.chorus, c.reverb};
        for (int k = 0; k < 2; ++k) {
            if (!taps[k]) continue;
            SCOPED_TRACE(k == 0 ? "chorus" : "reverb");
            for (const std::vector<float>& side : taps[k]->heard) {
                ASSERT_GT(side.size(), 8000u);
                EXPECT_NEAR(decibels(mean(side, side.size() - 7000, side.size()) /
                                     (full * gain * levels[k] * levels[k])),
                            0.0, 0.1);
            }
        }
        // A move of the chorus level: the chorus follows it by small steps, in one direction.
        if (!taps[0]) continue;
        taps[0]->heard[0].clear();
        h->set(ch, "Chan.SFX.Chorus", c.chorusTo);
        h->render(8192);
        const std::vector<float>& moving = taps[0]->heard[0];
        const float by = c.chorusTo > c.chorus ? 1.0f : -1.0f;
        for (size_t k = 1; k < moving.size(); ++k) {
            ASSERT_GE(by * (moving[k] - moving[k - 1]), -1e-7f) << "sample " << k;
            ASSERT_LT(std::fabs(moving[k] - moving[k - 1]), full * 1e-3) << "sample " << k;
        }
        EXPECT_NEAR(moving.back(), full * gain * c.chorusTo * c.chorusTo, full * 1e-3);
    }
}

TEST_F(MelodyRender, TheOscillatorMixBlendsTheTwoWaves) {
    struct tCase {
        float mix;
        double value; // the mixed wave, 16-bit scale
    };
    for (const tCase& c : {tCase{0.0f, constantHigh}, tCase{1.0f, constantLow},
                           tCase{0.5f, (constantHigh + constantLow) / 2.0},
                           tCase{0.25f, constantHigh + 0.0625 * (constantLow - constantHigh)}}) {
        SCOPED_TRACE(c.mix);
        SetUp();
        wave(constantWave, constantLowWave);
        h->set(ch, "Osc.Mix", c.mix);
        const tRenderOutput out = play(60, 0.2);
        EXPECT_NEAR(decibels(mean(out.left(), 1000, 8000) / (c.value / 32768.0 * 0.5)), 0.0, 0.1);
    }
}

TEST_F(MelodyRender, AChannelOnTheSubPairFeedsNoSend) {
    h->setGlobal("SFX.Chorus.On/off", 1.0f);
    h->setGlobal("SFX.Reverb.On/off", 1.0f);
    h->set(ch, "Chan.SFX.Chorus", 1.0f);
    h->set(ch, "Chan.SFX.Reverb", 1.0f);
    h->set(ch, "Chan.Output Bus", 1.0f);
    wave(constantWave);
    const tRenderOutput out = play(60, 0.5);
    EXPECT_EQ(lastSoundIndex(out.out[0]), -1);
    EXPECT_EQ(lastSoundIndex(out.out[1]), -1);
    EXPECT_NEAR(mean(out.out[2], 1000, 8000), 0.25, 0.001);
    EXPECT_NEAR(mean(out.out[3], 1000, 8000), 0.25, 0.001);
}

// ---- Envelope times ----------------------------------------------------------------------------

// Samples of a time law, with the tolerance of 1 % or 16 samples.
struct tExpectedTime {
    double samples;
    double tolerance() const { return std::max(16.0, samples * 0.01); }
};

tExpectedTime attackTime(float p) {
    return {255.0 / 256.0 * p * p * p * 10.0 * rate};
}
tExpectedTime decayTime(float p) {
    return {255.0 / 256.0 * (p * p * p * 29.99 + 0.01) * rate};
}
tExpectedTime releaseTime(float p) {
    return {255.0 / 256.0 * (p * p * p * 19.99 + 0.01) * rate};
}

TEST_F(MelodyRender, TheAttackReachesFullLevelInItsTime) {
    for (const float p : {0.2f, 0.5f}) {
        SCOPED_TRACE(p);
        SetUp();
        wave(constantWave);
        h->set(ch, "Amp.Env.A", p);
        const tExpectedTime expected = attackTime(p);
        const tRenderOutput out = play(60, expected.samples / rate + 0.1);
        const std::vector<float>& left = out.left();
        const auto top =
            std::find_if(left.begin(), left.end(), [](float x) { return x >= 0.25f * 0.99999f; });
        ASSERT_NE(top, left.end());
        EXPECT_NEAR(static_cast<double>(top - left.begin()), expected.samples, expected.tolerance());
        // A straight rise: half way up at half the time.
        EXPECT_NEAR(left[static_cast<size_t>(expected.samples / 2)], 0.125, 0.002);
    }
}

TEST_F(MelodyRender, TheDecayReachesTheSustainLevelInItsTime) {
    for (const float p : {0.1f, 0.3f}) {
        SCOPED_TRACE(p);
        SetUp();
        wave(constantWave);
        h->set(ch, "Amp.Env.D", p);
        h->set(ch, "Amp.Env.S", 0.5f);
        const tExpectedTime expected = decayTime(p);
        const tRenderOutput out = play(60, expected.samples / rate + 0.1);
        const std::vector<float>& left = out.left();
        const auto end =
            std::find_if(left.begin(), left.end(), [](float x) { return x <= 0.125f * (1.0f + 1e-5f); });
        ASSERT_NE(end, left.end());
        EXPECT_NEAR(static_cast<double>(end - left.begin()), expected.samples, expected.tolerance());
        EXPECT_NEAR(left.back(), 0.125, 1e-5);
    }
}

TEST_F(MelodyRender, AfterTheKeyIsReleasedTheSoundEndsInTheReleaseTime) {
    for (const float p : {0.0f, 0.3f}) {
        SCOPED_TRACE(p);
        SetUp();
        wave(constantWave);
        h->set(ch, "Amp.Env.R", p);
        const tExpectedTime expected = releaseTime(p);
        h->leadIn();
        const int64_t start = h->position();
        h->at(start, [](Ondrix& e) { noteOn(e, 60); });
        h->at(start + 4410, [](Ondrix& e) { noteOff(e, 60); });
        const tRenderOutput out = h->render(4410 + static_cast<int64_t>(expected.samples) + 4410);
        EXPECT_NEAR(out.left()[4409], 0.25, 1e-4);
        EXPECT_NEAR(static_cast<double>(lastSoundIndex(out.left()) - 4410), expected.samples,
                    expected.tolerance());
        EXPECT_EQ(h->engine().stateLive.chan[ch].voiceCount, 0);
    }
}

TEST_F(MelodyRender, AVoiceTakenByTheVoiceLimitFadesOutIn16Samples) {
    // The instrument's limit of one voice: a note on channel 2 (on the sub pair) takes the voice of
    // channel 1, which fades out on the main pair.
    h->setGlobal("Master.Voice Limit", 0.0f);
    wave(constantWave);
    h->set(1, "Chan.On/off", 1.0f);
    h->set(1, "Chan.Output Bus", 1.0f);
    h->set(1, "Osc.1.Wave", waveValue(constantWave));
    h->leadIn();
    const int64_t start = h->position();
    h->at(start, [](Ondrix& e) { noteOn(e, 60); });
    h->at(start + 1000, [](Ondrix& e) { noteOn(e, 62, 127, 1); });
    const tRenderOutput out = h->render(2000);
    const std::vector<float>& left = out.left();
    EXPECT_NEAR(left[999], 0.25, 1e-4);
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(left[1000 + k], 0.25 * (15 - k) / 16.0, 1e-4) << k;
    EXPECT_EQ(onsetIndex(left, 1016), -1);
    EXPECT_NEAR(out.out[2][1500], 0.25, 1e-4);
}

// ---- The wave of an oscillator or a drum slot ---------------------------------------------------

TEST_F(MelodyRender, AWaveNumberChoosesAWavetableOrLeavesTheTargetWithout) {
    Ondrix& e = h->engine();
    constexpr int drumChan = 2;
    h->set(drumChan, "Chan.Mode", 1.0f);
    struct tCase {
        int ch;
        int index;
        int number;
        bool accepted;
        Ondrix::tWavetableID id;
    };
    const tCase cases[] = {
        {ch, 0, 0, true, {0, 0}},
        {ch, 1, sawWave, true, {0, 2}},
        {ch, 0, fixedSineWave, true, {2, 5}},
        {ch, 0, 6, false, {0, 0}},           // the default melody bank holds five
        {ch, 1, 3 * 128 + 1, false, {0, 0}}, // no category 3
        {ch, 0, -4, false, {0, 0}},
        {ch, 0, 128 * 128 + 1, false, {0, 0}},
        {drumChan, 64, 128 + 2, true, {1, 2}},
        {drumChan, 0, probeWave(9), false, {0, 0}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "channel " << c.ch << ", target " << c.index << ", number " << c.number);
        e.setOscWavetable(c.ch, c.index, sineWave); // something to replace
        EXPECT_EQ(e.setOscWavetable(c.ch, c.index, c.number), c.accepted);
        Ondrix::tWavetableID id{-1, -1};
        if (c.ch == ch)
            e.getOscWavetableM(c.ch, c.index, &id);
        else
            e.getOscWavetableD(c.ch, c.index, &id);
        EXPECT_EQ(id.category, c.id.category);
        EXPECT_EQ(id.wavetable, c.id.wavetable);
    }
    // Targets that do not exist take nothing and read as none.
    EXPECT_FALSE(e.setOscWavetable(ch, 2, sineWave));
    EXPECT_FALSE(e.setOscWavetable(drumChan, 65, sineWave));
    EXPECT_FALSE(e.setOscWavetable(16, 0, sineWave));
    Ondrix::tWavetableID id{-1, -1};
    e.getOscWavetableD(ch, 0, &id); // a melody channel has no drum slots
    EXPECT_EQ(id.wavetable, 0);
    e.getOscWavetableM(drumChan, 0, &id);
    EXPECT_EQ(id.wavetable, 0);
    e.getOscWavetableM(ch, 0, nullptr);
}

TEST_F(MelodyRender, ChangingASoundingWaveSilencesTheChannelFirst) {
    wave(sineWave);
    play(69, 0.05);
    Ondrix& e = h->engine();
    const float stored = e.getParam(h->paramIndex(ch, "Osc.1.Wave"));
    // Oscillator 2 had no wave: its voices read nothing of it, so they go on.
    EXPECT_TRUE(e.setOscWavetable(ch, 1, sawWave));
    EXPECT_EQ(e.stateLive.chan[ch].voiceCount, 1);
    EXPECT_TRUE(e.setOscWavetable(ch, 0, squareWave));
    EXPECT_EQ(e.stateLive.chan[ch].voiceCount, 0);
    // The choice reaches the engine only; the program keeps what was stored.
    EXPECT_EQ(e.getParam(h->paramIndex(ch, "Osc.1.Wave")), stored);
}

// ---- One-shots and samples without frames --------------------------------------------------------

TEST_F(MelodyRender, AOneShotEndsTheVoiceAndASampleWithoutFramesNeverSounds) {
    wave(oneShotWave);
    tRenderOutput out = play(69, 0.1);
    // At its root key the one-shot plays its frames once, one per output sample.
    EXPECT_NEAR(out.left()[oneShotFrames - 2], 8192.0 / 32768.0 * 0.5, 1e-4);
    EXPECT_EQ(onsetIndex(out.left(), oneShotFrames + 16), -1);
    EXPECT_EQ(h->engine().stateLive.chan[ch].voiceCount, 0);

    // Mixed with a looped wave, it stops on its last frame and the voice goes on.
    SetUp();
    wave(oneShotWave, constantWave);
    out = play(69, 0.1);
    EXPECT_NEAR(out.left()[3000], (8192.0 + constantHigh) / 2.0 / 32768.0 * 0.5, 1e-4);
    EXPECT_EQ(h->engine().stateLive.chan[ch].voiceCount, 1);

    SetUp();
    wave(emptyWave);
    out = play(69, 0.1);
    EXPECT_EQ(lastSoundIndex(out.left()), -1);
    EXPECT_EQ(h->engine().stateLive.chan[ch].voiceCount, 0);
}

// ---- Glide and LFO -----------------------------------------------------------------------------

// The pitch of the voice at the end of every sub-block, in semitones.
std::vector<double> pitchTrack(tRenderHarness& h, int64_t from, int subBlocks) {
    auto track = std::make_shared<std::vector<double>>();
    for (int k = 1; k <= subBlocks; ++k)
        h.at(from + 16 * k,
             [track](Ondrix& e) { track->push_back(e.stateLive.chan[ch].poly[0].pitch / 8192.0); });
    h.render(16 * subBlocks + 1);
    return *track;
}

TEST_F(MelodyRender, AGlideIsStraightInSemitonesAndTakesItsTimeForAnyInterval) {
    for (const int from : {57, 45, 81}) {
        SCOPED_TRACE(from);
        SetUp();
        h->set(ch, "Chan.Voice Limit", 0.0f); // mono legato
        h->set(ch, "Glide.Time", 0.5f);
        h->leadIn();
        const int64_t start = h->position();
        h->at(start, [from](Ondrix& e) { noteOn(e, from); });
        h->render(4096);
        h->at(h->position(), [](Ondrix& e) { noteOn(e, 69); });
        const double glideSamples = 0.125 * 5.0 * rate;
        const int subBlocks = static_cast<int>(glideSamples / 16) + 20;
        const std::vector<double> track = pitchTrack(*h, h->position(), subBlocks);
        const auto arrived = std::find(track.begin(), track.end(), 69.0);
        ASSERT_NE(arrived, track.end());
        EXPECT_NEAR(16.0 * static_cast<double>(arrived - track.begin() + 1), glideSamples, 16.0);
        // Straight: every sub-block the same step of semitones.
        const double step = (69.0 - from) * 16.0 / glideSamples;
        for (auto it = track.begin(); it + 1 < arrived; ++it)
            EXPECT_NEAR(*(it + 1) - *it, step, 1e-3);
    }
}

TEST_F(MelodyRender, TheGlideIsHeardHalfWayAtHalfTheTime) {
    h->set(ch, "Chan.Voice Limit", 0.0f);
    h->set(ch, "Glide.Time", 0.5f);
    h->leadIn();
    const int64_t start = h->position();
    h->at(start, [](Ondrix& e) { noteOn(e, 57); });
    h->at(start + 8192, [](Ondrix& e) { noteOn(e, 81); });
    const tRenderOutput out = h->render(8192 + 27563 + 8192);
    // 20 ms around the middle of the glide: note 69.
    const size_t middle = 8192 + 27563 / 2;
    const double period = meanPeriod(slice(out.left(), middle - 441, middle + 441));
    EXPECT_NEAR(centsBetween(rate / period, 440.0), 0.0, 20.0);
    EXPECT_NEAR(
        centsBetween(dftPeakHz(slice(out.left(), 8192 + 27563 + 100, out.left().size()), rate, 20.0, 20000.0),
                     880.0),
        0.0, 1.0);
}

TEST_F(MelodyRender, WithoutAGlideTimeThePitchJumps) {
    h->set(ch, "Chan.Voice Limit", 0.0f);
    h->leadIn();
    h->at(h->position(), [](Ondrix& e) { noteOn(e, 57); });
    h->render(1000);
    h->at(h->position(), [](Ondrix& e) { noteOn(e, 69); });
    const std::vector<double> track = pitchTrack(*h, h->position(), 2);
    EXPECT_EQ(track.front(), 69.0);
}

// The pitch of the output over time, in semitones from 440 Hz, one value per period.
struct tPitchTrack {
    std::vector<double> time; // samples
    std::vector<double> semitones;
};

tPitchTrack soundPitchTrack(const std::vector<float>& signal) {
    tPitchTrack track;
    double t = 0.0;
    // Crossings of the whole signal: the first period starts at the first upward crossing.
    for (const double period : zeroCrossingPeriods(signal)) {
        t += period;
        track.time.push_back(t);
        track.semitones.push_back(12.0 * std::log2(rate / period / 440.0));
    }
    return track;
}

// The rate of a pitch track's swing around its mean, from its upward crossings.
double swingRate(const tPitchTrack& track) {
    const double centre = std::accumulate(track.semitones.begin(), track.semitones.end(), 0.0) /
                          static_cast<double>(track.semitones.size());
    std::vector<double> crossings;
    for (size_t i = 1; i < track.semitones.size(); ++i) {
        const double a = track.semitones[i - 1] - centre;
        const double b = track.semitones[i] - centre;
        if (a < 0.0 && b >= 0.0)
            crossings.push_back(track.time[i - 1] + (track.time[i] - track.time[i - 1]) * a / (a - b));
    }
    if (crossings.size() < 2) return 0.0;
    return rate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

TEST_F(MelodyRender, TheVibratoHasTheRateAndDepthOfItsSettings) {
    struct tCase {
        float rateValue;
        float level;
        float amount;
    };
    for (const tCase& c : {tCase{0.5f, 1.0f, 0.25f}, tCase{0.36817f, 0.5f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.rateValue << " " << c.level << " " << c.amount);
        SetUp();
        h->set(ch, "LFO.Rate", c.rateValue);
        h->set(ch, "LFO.Level", c.level);
        h->set(ch, "Osc.LFO Amount", c.amount);
        const tRenderOutput out = play(69, 2.0);
        const tPitchTrack track = soundPitchTrack(slice(out.left(), 2205, out.left().size()));
        const double hz = c.rateValue * c.rateValue * c.rateValue * 49.99 + 0.01;
        const double depth = c.level * c.level * c.amount * c.amount * 32.0;
        EXPECT_NEAR(swingRate(track) / hz, 1.0, 0.01);
        const auto [low, high] = std::minmax_element(track.semitones.begin(), track.semitones.end());
        EXPECT_NEAR((*high - *low) / 2.0 / depth, 1.0, 0.03);
    }
}

TEST_F(MelodyRender, TheSquareLfoGivesTwoPitches) {
    h->set(ch, "LFO.Wave", integerValue(6, 0, 9)); // "SQR hi-lo"
    h->set(ch, "LFO.Rate", 0.3f);
    h->set(ch, "LFO.Level", 1.0f);
    h->set(ch, "Osc.LFO Amount", 0.25f); // 2 semitones
    const tRenderOutput out = play(69, 2.0);
    const tPitchTrack track = soundPitchTrack(slice(out.left(), 2205, out.left().size()));
    int up = 0, down = 0;
    for (const double s : track.semitones) {
        if (std::fabs(s - 2.0) < 0.02) ++up;
        if (std::fabs(s + 2.0) < 0.02) ++down;
    }
    const auto total = static_cast<double>(track.semitones.size());
    EXPECT_GT((up + down) / total, 0.95);
    EXPECT_GT(up / total, 0.3);
    EXPECT_GT(down / total, 0.3);
}

TEST_F(MelodyRender, ATempoSyncedLfoLastsItsBeats) {
    struct tCase {
        int index; // of lfoRateTime
        double tempo;
    };
    for (const tCase& c : {tCase{15, 120.0}, tCase{12, 150.0}, tCase{18, 100.0}}) {
        SCOPED_TRACE(c.index);
        SetUp();
        h->setTime(c.tempo, 0.0, true);
        h->set(ch, "LFO.BPM Sync", 1.0f);
        h->set(ch, "LFO.Rate", integerValue(c.index, 0, 26));
        h->set(ch, "LFO.Level", 1.0f);
        h->set(ch, "Osc.LFO Amount", 0.25f);
        const tRenderOutput out = play(69, 3.0);
        const tPitchTrack track = soundPitchTrack(slice(out.left(), 2205, out.left().size()));
        EXPECT_NEAR(swingRate(track) / (c.tempo / 60.0 / lfoRateTime[c.index]), 1.0, 0.01);
    }
}

// ---- Filter ------------------------------------------------------------------------------------

class MelodyFilter : public MelodyRender {
protected:
    // One second of the noise at its own rate through the filter as set.
    tPowerSpectrum noise(float cutoff, int32_t slope, float mix) {
        SetUp();
        wave(noiseWave);
        h->set(ch, "Filter.Cutoff", cutoff);
        h->set(ch, "Filter.Slope", slope == 1 ? 0.0f : 1.0f);
        h->set(ch, "Filter.Mix", mix);
        const tRenderOutput out = play(69, 1.1);
        return powerSpectrum(slice(out.left(), 2205, 2205 + 44100), rate);
    }
    // The filter's gain in dB around a frequency: the band's power against the open filter's.
    static double gainAt(const tPowerSpectrum& filtered, const tPowerSpectrum& open, double hz,
                         double width = 0.03) {
        return 10.0 * std::log10(filtered.band(hz * (1 - width), hz * (1 + width)) /
                                 open.band(hz * (1 - width), hz * (1 + width)));
    }
};

TEST_F(MelodyFilter, TheCutoffIsHalfPowerAndTheSlopeFollowsTheStages) {
    const tPowerSpectrum open = noise(1.0f, 1, 0.0f);
    for (const int32_t slope : {1, 2})
        for (const float v : {0.5f, 0.7f}) {
            SCOPED_TRACE(testing::Message() << "slope " << slope << ", cutoff " << v);
            const double fc = std::exp2(14.286341 * v) + 19.0;
            const tPowerSpectrum filtered = noise(v, slope, 0.0f);
            EXPECT_NEAR(gainAt(filtered, open, fc), -3.01, 0.5);
            EXPECT_NEAR(gainAt(filtered, open, 2 * fc) - gainAt(filtered, open, 4 * fc), 12.0 * slope, 1.5);
            EXPECT_NEAR(gainAt(filtered, open, fc / 8), 0.0, 0.2);
        }
}

TEST_F(MelodyFilter, TheFilterMixTurnsTheLowPassIntoAHighPass) {
    const tPowerSpectrum open = noise(1.0f, 1, 0.0f);
    const float v = 0.6f;
    const double fc = std::exp2(14.286341 * v) + 19.0;
    // One 12 dB stage leaves 1 - H: it falls by 6 dB per octave below the cutoff, to about
    // 1.4142 / 8 at an eighth of it.
    const tPowerSpectrum high = noise(v, 1, 1.0f);
    EXPECT_NEAR(gainAt(high, open, fc / 8), decibels(1.4142 / 8.0), 1.0);
    EXPECT_NEAR(gainAt(high, open, fc / 4) - gainAt(high, open, fc / 8), 6.0, 1.0);
    EXPECT_NEAR(gainAt(high, open, fc * 8), 0.0, 0.5);
    // Half way the filter drops out and half the dry signal is left.
    for (const float cutoff : {0.3f, 0.9f}) {
        const tPowerSpectrum half = noise(cutoff, 2, 0.5f);
        for (const double hz : {200.0, 2000.0, 10000.0})
            EXPECT_NEAR(gainAt(half, open, hz), -6.02, 0.1) << cutoff << " " << hz;
    }
}

TEST_F(MelodyFilter, SubVoicesLowerTheAliasesOfAHighSaw) {
    // The energy between the harmonics of a saw played far above its root, where its upper
    // harmonics fold back, with one oscillator step per sample and with up to eight.
    const double f0 = semitonesToHz(100);
    auto aliases = [&](uint8_t subVoices) {
        SetUp();
        {
            // After the instance: the first instance loads the configuration.
            kavoSyncScope hold(syncConfig);
            config.subVoices = subVoices;
        }
        wave(sawWave);
        const tRenderOutput out = play(100, 0.6);
        const tPowerSpectrum spectrum = powerSpectrum(slice(out.left(), 2205, out.left().size()), rate);
        double between = 0.0;
        for (int k = 0; (k + 1) * f0 < 20000.0; ++k)
            between += spectrum.band(f0 * (k + 0.1), f0 * (k + 0.9));
        return between / spectrum.band(0.0, 20000.0);
    };
    const uint8_t saved = config.subVoices;
    const double single = aliases(1);
    const double eight = aliases(8);
    {
        kavoSyncScope hold(syncConfig);
        config.subVoices = saved;
    }
    EXPECT_LT(10.0 * std::log10(eight / single), -6.0) << single << " " << eight;
}

TEST_F(MelodyRender, ANoteAfterADrumHitOnTheSameChannelHasItsOwnFilter) {
    // The channel plays a note with the filter open, a drum hit through a low cutoff in the same
    // voice record, and the note again: the second note sounds as the first.
    h->set(ch, "Filter.Cutoff", 1.0f);
    const auto noteLevel = [this] {
        const tRenderOutput out = play(60, 0.3);
        h->engine().allSoundOff(ch, false);
        const std::vector<float> tail = slice(out.left(), 2205, out.left().size());
        return std::sqrt(std::inner_product(tail.begin(), tail.end(), tail.begin(), 0.0) /
                         static_cast<double>(tail.size()));
    };
    const double first = noteLevel();
    ASSERT_GT(first, 0.01);
    h->set(ch, "Chan.Mode", 1.0f);
    h->set(ch, "Key Range.High", 1.0f);
    h->set(ch, "[C1]Osc.Wave", waveValue(sineWave));
    h->set(ch, "[C1]Filter.Cutoff", 0.1f);
    h->leadIn();
    noteOn(h->engine(), 36);
    ASSERT_EQ(h->engine().getChanPoly(ch), 1);
    h->render(4096);
    h->set(ch, "Chan.Mode", 0.0f);
    EXPECT_NEAR(decibels(noteLevel() / first), 0.0, 0.1);
}

// ---- Pedals ------------------------------------------------------------------------------------

// ---- A held note follows every change --------------------------------------------------------

// What the per-sample loop of the channel's voice on `note` reads of its pitch and its filter.
struct tVoiceSteps {
    float increment[2];
    float filterControl;
    double filterCoef[6];
    bool operator==(const tVoiceSteps&) const = default;
};

tVoiceSteps voiceSteps(Ondrix& e, int note) {
    const tChanState& c = e.stateLive.chan[ch];
    for (int i = 0; i < c.voiceCount; ++i) {
        const tPoly& v = c.poly[i];
        if (v.note != note || (v.flags & (tPoly::fadeRequest | tPoly::fading))) continue;
        tVoiceSteps steps{{v.increment[0], v.increment[1]}, v.filterControl, {}};
        std::copy_n(v.filterCoef, 6, steps.filterCoef);
        return steps;
    }
    ADD_FAILURE() << "no voice on note " << note;
    return {};
}

// The renderer keeps a held voice's oscillator steps and filter while nothing they come from
// moves: a change of any of it must reach the voice as it reaches a note played after it.
TEST_F(MelodyRender, AMessageInTheMiddleOfABlockTakesEffectWhileTheNoteSounds) {
    // A message inside a host block, long after the held note's settings came to stand; read
    // `lead` samples before it, where the block begins, and 64 samples after it, where the block
    // ends. A lead of 3 puts it inside a sub-block; one of 16 at the start of one, where the
    // sub-blocks after it are as long as those before it.
    struct tMove {
        const char* name;
        std::vector<std::array<uint8_t, 3>> messages;
        std::function<float(Ondrix&)> read;
        std::function<void(float before, float after)> expect;
    };
    const tMove moves[] = {
        // The cutoff's NRPN: the held voice's filter control slews toward it by the samples since.
        {"cutoff",
         {{0xB0 | ch, 99, 0x01}, {0xB0 | ch, 98, 0x20}, {0xB0 | ch, 6, 20}},
         [](Ondrix& e) { return e.stateLive.chan[ch].poly[0].filterControl; },
         [](float before, float after) {
             EXPECT_FLOAT_EQ(before, 0.8f);
             EXPECT_NEAR(before - after, 64 * maxSlewPerSample, 1e-5f);
         }},
        // The bend up by its full range of two semitones (8,191 of 8,192) moves the step at once.
        {"pitch bend",
         {{0xE0 | ch, 0x7F, 0x7F}},
         [](Ondrix& e) { return e.stateLive.chan[ch].poly[0].increment[0]; },
         [](float before, float after) {
             ASSERT_GT(before, 0.0f);
             EXPECT_NEAR(after / before, std::exp2(2.0 * 8191.0 / 8192.0 / 12.0), 1e-4);
         }},
    };
    for (const int lead : {3, 16})
        for (const tMove& c : moves) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << lead << " samples into the block");
            SetUp();
            wave(constantWave);
            h->set(ch, "Filter.Cutoff", 0.8f);
            h->leadIn();
            h->at(h->position(), [](Ondrix& e) { noteOn(e, 60); });
            const int64_t move = h->position() + 8192 + 5;
            float before = 0.0f;
            float after = 0.0f;
            h->at(move - lead, [&](Ondrix& e) { before = c.read(e); });
            for (const auto& m : c.messages)
                h->midi(move, m[0], m[1], m[2]);
            h->at(move + 64, [&](Ondrix& e) { after = c.read(e); });
            h->render(8192 + 64 + 64);
            c.expect(before, after);
        }
}

TEST_F(MelodyRender, AHeldNoteTakesEveryChangeAsANoteStartedAfterIt) {
    using tChange = std::function<void(tRenderHarness&)>;
    struct tCase {
        std::string name;
        tChange change;
    };
    const auto param = [](std::string name, float value) {
        return [=](tRenderHarness& r) { r.set(name.rfind("Master.", 0) == 0 ? -1 : ch, name, value); };
    };
    const std::vector<tCase> cases = {
        {"pitch bend", [](tRenderHarness& r) { r.engine().chanMIDI[ch].pitchBend = 3000; }},
        {"bend range", param("Pitch Bend Range", integerValue(7, 0, 24))},
        {"master tune", param("Master.Tune", 0.8f)},
        {"semitone", param("Osc.1.Semitone", integerValue(5, -48, 48))},
        {"finetone", param("Osc.2.Finetone", 0.3f)},
        {"tuning scale", [](tRenderHarness& r) { r.engine().setTuningScale(6); }},
        {"cutoff", param("Filter.Cutoff", 0.3f)},
        {"resonance", param("Filter.Resonance", 0.8f)},
        {"slope", param("Filter.Slope", 1.0f)},
        {"key tracking", param("Filter.Kbd.Tracking", 0.9f)},
        {"envelope amount", param("Filter.Env.Amount", 0.8f)},
    };
    // Both oscillators, a filter that tracks the key and the bend off its centre; the filter
    // envelope stands at its sustain level.
    const auto prepare = [](tRenderHarness& r) {
        r.setUpQuiet(ch);
        r.set(ch, "Osc.1.Wave", waveValue(sineWave));
        r.set(ch, "Osc.2.Wave", waveValue(sawWave));
        r.set(ch, "Filter.Cutoff", 0.6f);
        r.set(ch, "Filter.Kbd.Tracking", 0.7f);
        r.set(ch, "Filter.Env.D", 0.0f);
        r.set(ch, "Filter.Env.S", 0.5f);
        r.set(ch, "Pitch Bend Range", integerValue(2, 0, 24));
        r.engine().chanMIDI[ch].pitchBend = 10000;
    };
    constexpr int key = 64; // retuned by the scale of the table
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        tRenderHarness held(probes());
        ASSERT_TRUE(held.built()) << held.error();
        prepare(held);
        held.leadIn();
        held.at(held.position(), [](Ondrix& e) { noteOn(e, key); });
        held.render(4096);
        c.change(held);
        held.render(8192);

        tRenderHarness fresh(probes());
        ASSERT_TRUE(fresh.built()) << fresh.error();
        prepare(fresh);
        c.change(fresh);
        fresh.leadIn(8192);
        fresh.at(fresh.position(), [](Ondrix& e) { noteOn(e, key); });
        fresh.render(4096);
        EXPECT_EQ(voiceSteps(held.engine(), key), voiceSteps(fresh.engine(), key));
    }

    // A glide ends on the steps of its note, and a note in the record of one that has ended takes
    // its own.
    for (const bool legato : {true, false}) {
        SCOPED_TRACE(legato ? "glide" : "new note in an old record");
        const auto setUp = [legato, &prepare](tRenderHarness& r) {
            prepare(r);
            r.set(ch, "Amp.Env.R", 0.0f);
            if (legato) {
                r.set(ch, "Chan.Voice Limit", 0.0f);
                r.set(ch, "Glide.Time", 0.2f);
            }
            r.leadIn();
        };
        tRenderHarness held(probes());
        ASSERT_TRUE(held.built()) << held.error();
        setUp(held);
        held.at(held.position(), [](Ondrix& e) { noteOn(e, 57); });
        if (!legato) held.at(held.position() + 2048, [](Ondrix& e) { noteOff(e, 57); });
        held.render(4096);
        ASSERT_EQ(held.engine().stateLive.chan[ch].voiceCount, legato ? 1 : 0);
        held.at(held.position(), [](Ondrix& e) { noteOn(e, key); });
        held.render(8192);

        tRenderHarness fresh(probes());
        ASSERT_TRUE(fresh.built()) << fresh.error();
        setUp(fresh);
        fresh.at(fresh.position(), [](Ondrix& e) { noteOn(e, key); });
        fresh.render(8192);
        EXPECT_EQ(voiceSteps(held.engine(), key), voiceSteps(fresh.engine(), key));
    }
}

TEST_F(MelodyRender, TheSustainPedalHoldsReleasedNotesUntilItGoesUp) {
    wave(constantWave);
    h->set(ch, "Amp.Env.R", 0.2f);
    h->leadIn();
    const int64_t start = h->position();
    h->at(start, [](Ondrix& e) {
        e.chanMIDI[ch].sustain = 1;
        noteOn(e, 60);
    });
    h->at(start + 2000, [](Ondrix& e) { noteOff(e, 60); });
    h->at(start + 10000, [](Ondrix& e) { e.chanMIDI[ch].sustain = 0; });
    const tRenderOutput out = h->render(10000 + 30000);
    EXPECT_NEAR(out.left()[9990], 0.25, 1e-4); // held
    EXPECT_LT(out.left()[10000 + 16 * 10], 0.25 * 0.999);
    EXPECT_LT(lastSoundIndex(out.left()), 10000 + releaseTime(0.2f).samples + 16);
}

TEST_F(MelodyRender, TheSostenutoPedalHoldsOnlyTheVoicesItCaught) {
    h->leadIn();
    const int64_t start = h->position();
    h->at(start, [](Ondrix& e) { noteOn(e, 57); });
    // The pedal goes down while note 57 sounds, as the MIDI interpreter would mark it.
    h->at(start + 1000, [](Ondrix& e) {
        e.chanMIDI[ch].sostenuto = 127;
        e.stateLive.chan[ch].poly[0].sostenutoHeld = 1;
        noteOn(e, 81);
    });
    h->at(start + 2000, [](Ondrix& e) {
        noteOff(e, 57);
        noteOff(e, 81);
    });
    const tRenderOutput out = h->render(2000 + 20000);
    const tPowerSpectrum late = powerSpectrum(slice(out.left(), 12000, 22000), rate);
    EXPECT_GT(late.band(200.0, 240.0), 1e6 * late.band(840.0, 920.0) + 1e-30);
    EXPECT_EQ(h->engine().stateLive.chan[ch].voiceCount, 1);
}

TEST_F(MelodyRender, ThePedalsAreIgnoredWhileTheSequencerPlays) {
    wave(constantWave);
    h->set(ch, "Seq.On", 1.0f);
    h->leadIn();
    const int64_t start = h->position();
    h->at(start, [](Ondrix& e) {
        e.chanMIDI[ch].sustain = 1;
        e.chanMIDI[ch].sostenuto = 127;
        e.noteOn(ch, ch, 60, 127, false, true, 0, -1);
        e.stateLive.chan[ch].poly[0].sostenutoHeld = 1;
    });
    h->at(start + 2000, [](Ondrix& e) { e.noteOff(ch, ch, 60, true); });
    const tRenderOutput out = h->render(2000 + 4000);
    EXPECT_NEAR(out.left()[1990], 0.25, 1e-4);
    EXPECT_EQ(onsetIndex(out.left(), 2000 + static_cast<size_t>(releaseTime(0.0f).samples) + 16), -1);
}

} // namespace
