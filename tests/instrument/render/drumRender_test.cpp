// Drum channels through the whole instrument as a host drives it: the envelope of a hit, pitch,
// the three pairs and their inserts, the sends, pan, gains, the meter, the filter, backward play,
// mute groups and the slews of the slots.
#include "dsp/lookupTables.h"
#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "instrument/files/config.h"
#include "instrument/syncConfig.h"
#include "tests/support/renderHarness.h"
#include "tests/support/signalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kDrum = 9; // channel 10: a drum channel, off in the default program
constexpr int kLinearCurve = 3;
constexpr int16_t kConstant = 16384; // half of full scale

// Probe samples, each at 44,100 Hz so that it plays one frame per output sample.
enum : int16_t { kConstantSample, kNegativeSample, kRampSample, kNoiseSample, kEmptySample };
constexpr int kRampFrames = 1000;
constexpr int16_t kRampStep = 16; // frame i holds 16 i
// Probe wavetables 1..5 play the samples above for every key.
constexpr int kConstantWave = probeWave(1);
constexpr int kNegativeWave = probeWave(2);
constexpr int kRampWave = probeWave(3);
constexpr int kNoiseWave = probeWave(4);
constexpr int kEmptyWave = probeWave(5);

tRenderSetup probeSetup() {
    tRenderSetup setup;
    const auto looped = [](std::vector<int16_t> frames, uint32_t loopStart) {
        return tSampleData{44100, loopStart, std::move(frames)};
    };
    std::vector<int16_t> ramp(kRampFrames);
    for (int i = 0; i < kRampFrames; ++i)
        ramp[static_cast<size_t>(i)] = static_cast<int16_t>(kRampStep * (i + 1));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noiseValue(-16000, 16000);
    std::vector<int16_t> noise(65536);
    for (int16_t& value : noise)
        value = static_cast<int16_t>(noiseValue(random));
    setup.probeSamples = {looped(std::vector<int16_t>(64, kConstant), 1),
                          looped(std::vector<int16_t>(64, static_cast<int16_t>(-kConstant)), 1),
                          looped(ramp, kRampFrames / 2), looped(noise, 1), looped({}, 0)};
    for (int16_t sample = kConstantSample; sample <= kEmptySample; ++sample)
        setup.probeWaves.push_back({"probe", 0, {tSampleID{probeSampleBank, sample, 60, 127}}});
    return setup;
}

// The name of a field of drum slot s, as the parameter names show it: "[C1]Amp.Pan" for slot 12.
std::string slotName(int s, const std::string& field) {
    static const char* const notes[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string("[") + notes[s % 12] + std::to_string(s / 12) + "]" + field;
}

// An insert that scales what it processes: it shows which pair went through which insert.
struct tScaleIFX : CIFX {
    explicit tScaleIFX(float f) : factor(f) {}
    void process(float* left, float* right, int count) override {
        for (int k = 0; k < count; ++k) {
            left[k] *= factor;
            right[k] *= factor;
        }
    }
    float factor;
};

class DrumRender : public ::testing::Test {
protected:
    DrumRender() : h(probeSetup()) {}

    void SetUp() override {
        ASSERT_TRUE(h.built()) << h.error();
        for (const char* send : {"SFX.Chorus.On/off", "SFX.Reverb.On/off"})
            h.setGlobal(send, 0.0f);
        h.set(kDrum, "Chan.On/off", 1.0f);
        // Slots 12 and 13 (keys 36 and 37): the constant wave at full level while the key is held.
        for (const int s : {12, 13}) {
            slot(s, "Osc.Wave", waveValue(kConstantWave));
            slot(s, "Amp.Env.Hold", 1.0f);
            slot(s, "Amp.Env.R", 0.0f);
        }
    }
    void TearDown() override {
        kavoSyncScope hold(syncConfig);
        config.drumMasterTune = 0;
        config.drumMasterTranspose = 0;
    }

    Ondrix& engine() { return h.engine(); }
    tChanState& live() { return engine().stateLive.chan[kDrum]; }
    void slot(int s, const std::string& field, float value) { h.set(kDrum, slotName(s, field), value); }
    void hit(int key, int velocity = 127) {
        engine().noteOn(kDrum, kDrum, key, velocity, false, false, 0, kLinearCurve);
    }
    void release(int key) { engine().noteOff(kDrum, kDrum, key, false); }
    void silence() {
        engine().allSoundOff(kDrum, true);
        h.render(64);
    }
    // Puts a scaling insert into slot k (0, 1) of the drum channel.
    void insert(int k, float factor, bool on) {
        tIFX& ifx = live().ifx[k];
        delete ifx.effect;
        ifx.effect = new tScaleIFX(factor);
        ifx.on = on;
    }
    tTapSFX& tapSend(int k) { return h.tapSend(k); }

    tRenderHarness h;
};

// The constant wave's value, -1..1, before any gain.
constexpr float kUnit = kConstant / 32768.0f;

// ---- Envelope ---------------------------------------------------------------------------------------

TEST_F(DrumRender, HoldSoundsWhileTheKeyIsDownAndEveryReleaseEndsInSilence) {
    const struct {
        const char* name;
        bool hold;
        float attack;
        float release;
        int keyUpAt; // a multiple of 16, or -1: held all along
    } cases[] = {
        {"hold, released at 3,008", true, 0.0f, 0.0f, 3008},
        {"no hold: releases while held", false, 0.0f, 0.0f, -1},
        {"no hold, attack 0", false, 0.0f, 0.3f, -1},
        {"no hold, attack 0.02", false, 0.02f, 0.3f, -1},
        {"no hold, attack 0.1", false, 0.1f, 0.3f, -1},
    };
    const float full = kUnit * 0.5f; // the centre puts half on each side
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slot(12, "Amp.Env.Hold", c.hold ? 1.0f : 0.0f);
        slot(12, "Amp.Env.A", c.attack);
        slot(12, "Amp.Env.R", c.release);
        h.leadIn();
        hit(36);
        // In blocks of one sub-block each, so that the voice's last sample is known: the last one of
        // the block after which it is gone.
        std::vector<float> right;
        while (engine().getChanPoly(kDrum) > 0 && right.size() < 60000) {
            if (static_cast<long>(right.size()) == c.keyUpAt) release(36);
            const tRenderOutput block = h.render(16);
            right.insert(right.end(), block.right().begin(), block.right().end());
        }
        ASSERT_EQ(engine().getChanPoly(kDrum), 0) << "the voice never finished";

        // Never above full level: the release starts from 1.0, not from above it. The filter rings
        // for some 100 samples after an instant start, by a few percent after the first 16.
        const auto peakOf = [&right](size_t from, size_t to) {
            return *std::max_element(right.begin() + static_cast<long>(from),
                                     right.begin() + static_cast<long>(to));
        };
        const double attackSamples = 255.0 / 256.0 * std::pow(c.attack, 3.0) * 10.0 * 44100.0;
        EXPECT_LT(peakOf(16, 100), full * 1.03f);
        EXPECT_LE(peakOf(100, right.size()), full * (1.0f + 1e-4f));
        if (c.hold || attackSamples > 200.0) {
            EXPECT_GE(peakOf(100, right.size()), full * (1.0f - 1e-3f));
        }
        if (c.hold) {
            for (int k = 100; k < c.keyUpAt; ++k)
                ASSERT_NEAR(right[static_cast<size_t>(k)], full, full * 1e-4f) << "sample " << k;
        }
        // The release takes its time and ends at 0: the voice's last sample is already silent.
        const double releaseSamples = 255.0 / 256.0 * (std::pow(c.release, 3.0) * 19.99 + 0.01) * 44100.0;
        const double releaseStart = c.keyUpAt >= 0 ? c.keyUpAt : attackSamples;
        EXPECT_NEAR(static_cast<double>(right.size()), releaseStart + releaseSamples, 40.0);
        EXPECT_LT(std::fabs(right.back()), 1e-6f);
    }
}

TEST_F(DrumRender, AHitAfterNotesOffSoundsAsOnAFreshEngine) {
    slot(12, "Amp.Env.Hold", 0.0f);
    slot(12, "Amp.Env.A", 0.1f);
    slot(12, "Amp.Env.R", 0.2f);
    slot(12, "Osc.Wave", waveValue(kNoiseWave));
    slot(12, "Filter.Cutoff", 0.6f);
    slot(12, "Filter.Resonance", 0.5f);
    const auto hitRms = [this]() {
        hit(36, 90);
        const std::vector<float> out = h.render(8000).right();
        double sum = 0.0;
        for (const float x : out)
            sum += static_cast<double>(x) * x;
        return std::sqrt(sum / static_cast<double>(out.size()));
    };
    h.leadIn();
    const double fresh = hitRms();
    ASSERT_GT(fresh, 1e-3);
    hit(36, 127);
    h.render(1000);
    engine().allNotesOff(kDrum, 0.0f);
    h.render(32);
    EXPECT_NEAR(hitRms(), fresh, fresh * 1e-3);
}

// ---- Pitch -----------------------------------------------------------------------------------------

TEST_F(DrumRender, AKeyPlaysItsSlotAtTheSlotsTuningAndTheMasterTuningOnlyWhenAsked) {
    const double fine = std::pow(2.0, 8191.0 / 98304.0); // the finetone's full step
    const double fifth = std::pow(2.0, 7.0 / 12.0);
    const struct {
        const char* name;
        int key;
        int semitone;
        float finetone;
        float masterTune;
        bool drumMasterTune;
        int masterTranspose;
        bool drumMasterTranspose;
        int tuningScale;
        double hz;
    } cases[] = {
        {"key 36 is slot 12", 36, 0, 0.5f, 0.5f, false, 0, false, 0, 440.0},
        {"key 37 is slot 13, a fifth up", 37, 0, 0.5f, 0.5f, false, 0, false, 0, 440.0 * fifth},
        {"semitone +12", 36, 12, 0.5f, 0.5f, false, 0, false, 0, 880.0},
        {"semitone -12", 36, -12, 0.5f, 0.5f, false, 0, false, 0, 220.0},
        {"finetone 1", 36, 0, 1.0f, 0.5f, false, 0, false, 0, 440.0 * fine},
        {"finetone 0", 36, 0, 0.0f, 0.5f, false, 0, false, 0, 440.0 / fine},
        {"master tune alone", 36, 0, 0.5f, 1.0f, false, 0, false, 0, 440.0},
        {"master tune followed", 36, 0, 0.5f, 1.0f, true, 0, false, 0, 440.0 * fine},
        {"master transpose alone", 36, 0, 0.5f, 0.5f, false, 1, false, 0, 440.0},
        {"master transpose followed", 36, 0, 0.5f, 0.5f, false, 1, true, 0, 440.0 * fifth},
        {"a tuning scale leaves drums alone", 37, 0, 0.5f, 0.5f, false, 0, false, 3, 440.0 * fifth},
    };
    slot(13, "Osc.Semitone", (7.0f + 48.0f) / 96.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int s : {12, 13})
            slot(s, "Osc.Wave", waveValue(sineWave));
        slot(12, "Osc.Semitone", (static_cast<float>(c.semitone) + 48.0f) / 96.0f);
        slot(12, "Osc.Finetone", c.finetone);
        h.setGlobal("Master.Tune", c.masterTune);
        h.setGlobal("Master.Transpose", (static_cast<float>(c.masterTranspose) + 48.0f) / 96.0f);
        engine().setTuningScale(c.tuningScale);
        {
            kavoSyncScope hold(syncConfig);
            config.drumMasterTune = c.drumMasterTune;
            config.drumMasterTranspose = c.drumMasterTranspose;
        }
        h.leadIn();
        hit(c.key);
        const std::vector<float> right = h.render(45100).right();
        release(c.key);
        silence();
        const double hz = dftPeakHz(slice(right, 1000, right.size()), 44100.0, 100.0, 2000.0);
        EXPECT_NEAR(centsBetween(hz, c.hz), 0.0, 0.5) << hz << " Hz";
    }
}

// ---- Pairs, inserts and sends -------------------------------------------------------------------

TEST_F(DrumRender, EachSlotReachesThePairOfItsInsertChoice) {
    // Insert 1 turns its pair over, insert 2 turns it over and halves it.
    insert(0, -1.0f, true);
    insert(1, -0.5f, true);
    const struct {
        const char* name;
        int toIFX;
        bool insert1On;
        bool masterOn;
        float factor;
    } cases[] = {
        {"pair 0: no insert", 0, true, true, 1.0f},
        {"pair 1: insert 1", 1, true, true, -1.0f},
        {"pair 2: insert 2", 2, true, true, -0.5f},
        {"pair 1 with insert 1 off is dry", 1, false, true, 1.0f},
        {"inserts off: pair 1 dry", 1, true, false, 1.0f},
        {"inserts off: pair 2 dry", 2, true, false, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slot(12, "To IFX", static_cast<float>(c.toIFX) / 2.0f);
        live().ifx[0].on = c.insert1On;
        h.setGlobal("Master.IFX.On/off", c.masterOn ? 1.0f : 0.0f);
        h.leadIn();
        hit(36);
        const tRenderOutput out = h.render(600);
        silence();
        EXPECT_NEAR(out.right()[500], c.factor * kUnit * 0.5f, 1e-5f);
        EXPECT_NEAR(out.left()[500], c.factor * kUnit * 0.5f, 1e-5f);
    }
}

TEST_F(DrumRender, TheSendsHearEachVoiceBeforeItsInsertAndOnlyFromTheMainPair) {
    insert(0, -1.0f, true);
    slot(12, "To IFX", 0.5f);
    const struct {
        const char* name;
        float slotChorus, slotReverb;
        float chanChorus, chanReverb;
        float chanVolume;
        bool sub;
    } cases[] = {
        {"full sends", 1.0f, 1.0f, 1.0f, 1.0f, 0.7071068f, false},
        {"slot sends", 0.5f, 0.25f, 1.0f, 1.0f, 0.7071068f, false},
        {"channel sends", 1.0f, 1.0f, 0.5f, 0.75f, 0.7071068f, false},
        {"both, channel at half volume", 0.5f, 1.0f, 0.5f, 1.0f, 0.5f, false},
        {"on the sub pair", 1.0f, 1.0f, 1.0f, 1.0f, 0.7071068f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slot(12, "SFX.Chorus", c.slotChorus);
        slot(12, "SFX.Reverb", c.slotReverb);
        h.set(kDrum, "Chan.SFX.Chorus", c.chanChorus);
        h.set(kDrum, "Chan.SFX.Reverb", c.chanReverb);
        h.set(kDrum, "Chan.Volume", c.chanVolume);
        h.set(kDrum, "Chan.Output Bus", c.sub ? 1.0f : 0.0f);
        h.leadIn();
        tTapSFX& chorus = tapSend(0);
        tTapSFX& reverb = tapSend(1);
        hit(36);
        const tRenderOutput out = h.render(600);
        silence();

        // The voice, placed at the centre, before the channel gain.
        const float voice = kUnit * 0.5f;
        const float gain = 2.0f * c.chanVolume * c.chanVolume;
        // Through insert 1, on the pair the channel plays on.
        EXPECT_NEAR(out.out[c.sub ? 3 : 1][500], -voice * gain, 1e-5f);
        const float sendGain[2] = {gain * c.slotChorus * c.slotChorus * c.chanChorus * c.chanChorus,
                                   gain * c.slotReverb * c.slotReverb * c.chanReverb * c.chanReverb};
        const tTapSFX* taps[2] = {&chorus, &reverb};
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "chorus" : "reverb");
            ASSERT_GT(taps[k]->heard[1].size(), 500u);
            for (int side = 0; side < 2; ++side) {
                const float heard = taps[k]->heard[side][500];
                if (c.sub)
                    EXPECT_LT(std::fabs(heard), silenceLevel);
                else
                    EXPECT_NEAR(heard, voice * sendGain[k], 1e-5f);
            }
        }
    }
}

TEST_F(DrumRender, ASendFollowsAChangeOfItsLevelsSmoothly) {
    const struct {
        const char* name;
        bool chanParam;
        const char* param;
        float from, to;
    } cases[] = {
        {"slot send", false, "SFX.Chorus", 0.0f, 1.0f},
        {"channel send", true, "Chan.SFX.Chorus", 0.0f, 1.0f},
        {"channel volume", true, "Chan.Volume", 0.25f, 0.7071068f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        slot(12, "SFX.Chorus", 1.0f);
        h.set(kDrum, "Chan.SFX.Chorus", 1.0f);
        h.set(kDrum, "Chan.Volume", 0.7071068f);
        const auto set = [&](float value) {
            if (c.chanParam)
                h.set(kDrum, c.param, value);
            else
                slot(12, c.param, value);
        };
        set(c.from);
        h.leadIn();
        hit(36);
        h.render(1024);
        tTapSFX& chorus = tapSend(0);
        set(c.to);
        h.render(4096);
        // It rises steadily, by little per sample, to where it goes.
        const std::vector<float> heard = chorus.heard[1];
        silence();
        ASSERT_EQ(heard.size(), 4096u);
        for (size_t k = 1; k < heard.size(); ++k) {
            ASSERT_GE(heard[k], heard[k - 1] - 1e-7f) << "sample " << k;
            ASSERT_LT(heard[k] - heard[k - 1], kUnit * 1e-3f) << "sample " << k;
        }
        EXPECT_GT(heard.back(), heard.front() + kUnit * 0.1f);
    }
}

// Fills the stack below the caller with signalling NaNs: a buffer that a renderer deeper down adds
// into without having written it first then holds one, and with the invalid-operation trap on the
// addition stops the test.
[[gnu::noinline]] void paintStackWithSignallingNaNs() {
    volatile uint32_t area[65536];
    for (volatile uint32_t& word : area)
        word = 0x7FA00000u;
}

TEST_F(DrumRender, AVoiceWithOneSendBusGivenReadsNothingUnwritten) {
    h.set(0, "Chan.On/off", 0.0f); // nothing renders before the drum channel in the block
    slot(12, "SFX.Chorus", 1.0f);
    h.set(kDrum, "Chan.SFX.Chorus", 1.0f);
    h.leadIn();
    tapSend(0); // the chorus is given, the reverb is not
    hit(36);
    paintStackWithSignallingNaNs();
    feenableexcept(FE_INVALID);
    const tRenderOutput out = h.render(64);
    fedisableexcept(FE_INVALID);
    EXPECT_NEAR(out.right()[48], kUnit * 0.5f, 1e-2f);
}

// ---- Pan, gains and the meter ----------------------------------------------------------------------

TEST_F(DrumRender, ASlotsPanIsShiftedByTheChannelsPanAndItsMidiPan) {
    const struct {
        float slotPan, chanPan, midiPan;
        float right; // share of the voice on the right
    } cases[] = {
        {0.5f, 1.0f, 64.0f, 1.0f},        {0.5f, 0.5f, 64.0f, 0.5f},      {0.2f, 0.5f, 64.0f, 0.2f},
        {0.9f, 0.5f, 64.0f, 0.9f},        {0.25f, 0.25f, 64.0f, 0.125f},  {0.5f, 0.5f, 0.0f, 0.0f},
        {0.5f, 0.5f, 127.0f, 0.9921875f}, {0.25f, 0.25f, 96.0f, 0.5625f}, {0.5f, 0.0f, 64.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "slot " << c.slotPan << ", channel " << c.chanPan << ", MIDI " << c.midiPan);
        slot(12, "Amp.Pan", c.slotPan);
        h.set(kDrum, "Chan.Pan", c.chanPan);
        tChanMIDI& midi = engine().chanMIDI[kDrum];
        midi.midiPan[0] = midi.midiPan[1] = c.midiPan;
        h.leadIn();
        hit(36);
        const tRenderOutput out = h.render(600);
        silence();
        EXPECT_NEAR(out.right()[500], kUnit * c.right, 1e-5f);
        EXPECT_NEAR(out.left()[500], kUnit * (1.0f - c.right), 1e-5f);
    }
}

TEST_F(DrumRender, GainsFollowVolumeAndVelocityAndTheChannelsActAfterTheMeter) {
    const struct {
        int velocity;
        float velAmount;
        float slotVolume;
        float chanVolume;
        float midiVolume;
    } cases[] = {
        {127, 0.0f, 0.7071068f, 0.7071068f, 100.0f}, {64, 0.0f, 0.7071068f, 0.7071068f, 100.0f},
        {64, 1.0f, 0.7071068f, 0.7071068f, 100.0f},  {32, 1.0f, 0.7071068f, 0.7071068f, 100.0f},
        {32, 0.5f, 0.5f, 0.7071068f, 100.0f},        {127, 1.0f, 0.25f, 0.7071068f, 100.0f},
        {127, 0.0f, 0.7071068f, 0.5f, 100.0f},       {100, 0.5f, 0.7071068f, 0.7071068f, 50.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "velocity " << c.velocity << ", amount " << c.velAmount
                                        << ", slot volume " << c.slotVolume << ", channel volume "
                                        << c.chanVolume << ", MIDI volume " << c.midiVolume);
        slot(12, "Amp.Env.Vel.Amount", c.velAmount);
        slot(12, "Amp.Volume", c.slotVolume);
        h.set(kDrum, "Chan.Volume", c.chanVolume);
        tChanMIDI& midi = engine().chanMIDI[kDrum];
        midi.midiVolume[0] = midi.midiVolume[1] = c.midiVolume;
        h.leadIn();
        hit(36, c.velocity);
        // Long enough for the meter to have let go of the filter's ringing at the start.
        const tRenderOutput out = h.render(3072);
        const float meter = engine().chanLevel[kDrum];
        silence();

        const double velGain = curveVelocity[kLinearCurve][c.velocity] / 127.0;
        const double u = velGain * velGain * velGain;
        // Both sides of the voice, before the channel's gain.
        const double voice = kUnit * 2.0 * c.slotVolume * c.slotVolume * (c.velAmount * (u - 1.0) + 1.0);
        const double chanGain = 2.0 * c.chanVolume * c.chanVolume * c.midiVolume / 100.0;
        EXPECT_NEAR(out.right()[3000], voice * 0.5 * chanGain, voice * 1e-4);
        // The meter takes the plain sum of the pairs, before the channel's volume.
        EXPECT_NEAR(meter, voice, voice * 1e-4);
    }
}

TEST_F(DrumRender, ANegativeGoingSignalLeavesTheMeterWhereItWas) {
    slot(12, "Osc.Wave", waveValue(kNegativeWave));
    h.leadIn();
    hit(36);
    const tRenderOutput out = h.render(2048);
    EXPECT_NEAR(out.right()[2000], -kUnit * 0.5f, 1e-5f);
    EXPECT_LT(engine().chanLevel[kDrum], silenceLevel);
}

// ---- Filter -----------------------------------------------------------------------------------------

TEST_F(DrumRender, ASofterHitHasALowerCutoffAndTheSlopeIsAlways24dB) {
    slot(12, "Osc.Wave", waveValue(kNoiseWave));
    slot(12, "Amp.Env.Vel.Amount", 0.0f);
    const auto spectrum = [this](int velocity) {
        h.leadIn();
        hit(36, velocity);
        const std::vector<float> right = h.render(45100).right();
        silence();
        return powerSpectrum(slice(right, 1000, right.size()), 44100.0);
    };

    // The hit's strength scales the cutoff: 2,780 Hz at full strength, near 22 Hz at velocity 32.
    slot(12, "Filter.Cutoff", 0.8f);
    slot(12, "Filter.Vel.Amount", 1.0f);
    const double loud = spectrum(127).band(500.0, 1500.0);
    const double soft = spectrum(32).band(500.0, 1500.0);
    EXPECT_GT(10.0 * std::log10(loud / soft), 60.0);

    // 1 kHz: an octave further up, 24 dB less per hertz.
    slot(12, "Filter.Vel.Amount", 0.0f);
    slot(12, "Filter.Cutoff", static_cast<float>(std::log2(1000.0 - 19.0) / 14.286341));
    const tPowerSpectrum noise = spectrum(127);
    const double octaveDrop =
        10.0 * std::log10(noise.band(1900.0, 2100.0) / 200.0 / (noise.band(3800.0, 4200.0) / 400.0));
    EXPECT_NEAR(octaveDrop, 24.0, 2.0);
}

// ---- Backward play ---------------------------------------------------------------------------------

TEST_F(DrumRender, ABackwardSlotPlaysALoopedSampleOnceFromItsEnd) {
    slot(12, "Osc.Wave", waveValue(kRampWave));
    slot(12, "Osc.Reverse", 1.0f);
    h.leadIn();
    hit(36);
    const std::vector<float> right = h.render(3000).right();
    // Past the two guard values the frames come from the last down (once the filter has settled
    // from the jump at the start), then the voice stops, though its key is still held and its
    // sample is looped.
    const float scale = 0.5f / 32768.0f;
    for (int k = 100; k < kRampFrames - 2; ++k)
        ASSERT_NEAR(right[static_cast<size_t>(k)], scale * kRampStep * (kRampFrames + 2 - k),
                    kRampStep * scale)
            << "sample " << k;
    EXPECT_NEAR(static_cast<double>(lastSoundIndex(right)), kRampFrames, 2.0);
    EXPECT_EQ(engine().getChanPoly(kDrum), 0);
}

TEST_F(DrumRender, ASlotWithNothingToPlayIsRemovedInItsFirstSubBlock) {
    for (const int wave : {0, kEmptyWave}) {
        SCOPED_TRACE(wave == 0 ? "no wave" : "a sample without frames");
        slot(12, "Osc.Wave", waveValue(wave));
        h.leadIn();
        hit(36);
        ASSERT_EQ(engine().getChanPoly(kDrum), 1);
        const tRenderOutput out = h.render(16);
        EXPECT_EQ(engine().getChanPoly(kDrum), 0);
        EXPECT_EQ(lastSoundIndex(out.right()), -1);
    }
}

// ---- Mute groups and slews -------------------------------------------------------------------------

TEST_F(DrumRender, ASecondHitInTheSameMuteGroupChokesTheFirst) {
    slot(12, "Amp.Pan", 0.0f); // left
    slot(13, "Amp.Pan", 1.0f); // right
    for (const int group : {1, 2, 0}) {
        SCOPED_TRACE(testing::Message() << "group " << group);
        for (const int s : {12, 13})
            slot(s, "Mute Group", static_cast<float>(group) / 2.0f);
        h.leadIn();
        hit(36);
        h.render(1000);
        hit(37);
        const tRenderOutput out = h.render(1000);
        silence();
        EXPECT_NEAR(out.right()[500], kUnit, 1e-5f);
        if (group == 0) {
            EXPECT_NEAR(out.left()[500], kUnit, 1e-5f);
        } else {
            EXPECT_GE(lastSoundIndex(out.left()), 8);
            EXPECT_LT(lastSoundIndex(out.left()), 32);
        }
    }
}

TEST_F(DrumRender, SlotValuesSetWhileTheChannelIsOffArriveOnceItIsOn) {
    // Past the start-up, which starts every smoothed value at its live one.
    h.render(16);
    h.set(kDrum, "Chan.On/off", 0.0f);
    const tDrumSlot& current = engine().stateCurrent.chan[kDrum].drum.slot[12];
    const float volume = current.volume;
    const float cutoff = current.cutoff;
    ASSERT_GT(volume, 0.5f + 16 * 0.0003f);
    slot(12, "Amp.Volume", 0.5f);
    slot(12, "Filter.Cutoff", 0.25f);
    h.render(8192);
    EXPECT_EQ(current.volume, volume);
    EXPECT_EQ(current.cutoff, cutoff);

    h.set(kDrum, "Chan.On/off", 1.0f);
    h.render(16);
    EXPECT_NEAR(current.volume, volume - 16 * 0.0003f, 1e-6f);
    h.leadIn();
    EXPECT_EQ(current.volume, 0.5f);
    EXPECT_EQ(current.cutoff, 0.25f);
}

// A kit found to stand is not compared again until something may have changed it: a slot's value
// that a message changes inside a host block moves from that message on, at rest and while the
// slot sounds, just as when the host's block ends at the message. The blocks otherwise end at the
// same samples in both renders, so the sub-blocks are the same and so is every sample.
TEST_F(DrumRender, ASlotValueChangedInsideABlockMovesAsWhenTheBlockEndsThere) {
    constexpr int64_t kBlock = 512;
    const auto render = [](bool sounding, bool split) {
        tRenderHarness r(probeSetup());
        EXPECT_TRUE(r.built()) << r.error();
        if (!r.built()) return tRenderOutput{};
        for (const char* send : {"SFX.Chorus.On/off", "SFX.Reverb.On/off"})
            r.setGlobal(send, 0.0f);
        r.set(kDrum, "Chan.On/off", 1.0f);
        r.set(kDrum, slotName(12, "Osc.Wave"), waveValue(kConstantWave));
        r.set(kDrum, slotName(12, "Amp.Env.Hold"), 1.0f);
        r.set(kDrum, slotName(12, "Amp.Volume"), 1.0f);
        r.leadIn(8 * kBlock);
        const int64_t start = r.position();
        const int64_t change = start + 2 * kBlock + 100; // inside the third block
        const auto control = static_cast<uint8_t>(0xB0 | kDrum);
        const auto noteOn = static_cast<uint8_t>(0x90 | kDrum);
        if (sounding) r.midi(start + 37, noteOn, 36, 127);
        // The volume of the slot of note 36, by NRPN.
        r.midi(change, control, 99, 0x1A);
        r.midi(change, control, 98, 36);
        r.midi(change, control, 6, 10);
        if (!sounding) r.midi(change + 250, noteOn, 36, 127);
        if (split) {
            r.at(change, [](Ondrix&) {});
            r.at(start + 3 * kBlock, [](Ondrix&) {});
        }
        return r.render(5 * kBlock);
    };
    for (const bool sounding : {false, true}) {
        SCOPED_TRACE(sounding ? "sounding" : "at rest");
        const tRenderOutput whole = render(sounding, false);
        const tRenderOutput split = render(sounding, true);
        ASSERT_EQ(whole.left().size(), static_cast<size_t>(5 * kBlock));
        ASSERT_EQ(split.left().size(), whole.left().size());
        float gap = 0.0f;
        for (int side = 0; side < 2; ++side)
            for (size_t i = 0; i < whole.out[side].size(); ++i)
                gap = std::max(gap, std::fabs(whole.out[side][i] - split.out[side][i]));
        EXPECT_LT(gap, 1e-7f);
        // The change was heard: the hit ends far quieter than it would at full volume.
        const float end = std::fabs(whole.left().back());
        EXPECT_GT(end, 0.0f);
        if (sounding) {
            EXPECT_LT(end, 0.8f * std::fabs(whole.left()[2 * kBlock]));
        }
    }
}

// A voice whose slot and channel stand takes its gain, pan, send levels and release speed from
// the sub-block before. Whatever they come from may change while it sounds: a slot's values (by
// NRPN inside a block and between blocks), the channel's volume, pan and sends (by controllers
// inside a block), a new hit's velocity on the same slot, the voices moving up in their records as
// others end, a sub-block of another length, the sample rate. Each render must be the one without
// the reuse, to the bit. The changes fall on the 16-sample grid of the sub-blocks, so that none
// changes a sub-block's length, which would make every voice work its values out anew.
TEST_F(DrumRender, AVoiceTakesWhatItWorkedOutBeforeOnlyWhileEverythingItCameFromStands) {
    constexpr int64_t kBlock = 512;
    using tChange = std::function<void(tRenderHarness&, int64_t start)>;
    const auto slotAt = [](int64_t at, int s, const char* field, float value) {
        return [=](tRenderHarness& r, int64_t start) {
            r.at(start + at, [&r, s, field, value](Ondrix&) { r.set(kDrum, slotName(s, field), value); });
        };
    };
    const auto controller = [](int64_t at, uint8_t number, uint8_t value) {
        return [=](tRenderHarness& r, int64_t start) {
            r.midi(start + at, static_cast<uint8_t>(0xB0 | kDrum), number, value);
        };
    };
    const struct {
        const char* name;
        tChange change;
    } cases[] = {
        {"slot volume by NRPN inside a block",
         [](tRenderHarness& r, int64_t start) {
             const auto control = static_cast<uint8_t>(0xB0 | kDrum);
             r.midi(start + 1104, control, 99, 0x1A);
             r.midi(start + 1104, control, 98, 36);
             r.midi(start + 1104, control, 6, 10);
         }},
        {"slot pan", slotAt(896, 12, "Amp.Pan", 0.1f)},
        {"slot release", slotAt(1504, 12, "Amp.Env.R", 0.2f)},
        {"slot reverb send", slotAt(704, 13, "SFX.Reverb", 0.9f)},
        {"slot chorus send", slotAt(704, 12, "SFX.Chorus", 0.9f)},
        {"slot velocity amount", slotAt(608, 13, "Amp.Env.Vel.Amount", 1.0f)},
        {"channel volume", controller(1200, 7, 40)},
        {"channel pan parameter",
         [](tRenderHarness& r, int64_t start) {
             r.at(start + 1600, [&r](Ondrix&) { r.set(kDrum, "Chan.Pan", 0.2f); });
         }},
        {"channel pan", controller(1328, 10, 10)},
        {"channel reverb send", controller(768, 91, 127)},
        {"channel chorus send", controller(768, 93, 127)},
        {"chorus off and on again",
         [](tRenderHarness& r, int64_t start) {
             r.at(start + 1600, [&r](Ondrix&) { r.setGlobal("SFX.Chorus.On/off", 0.0f); });
             // A hit that starts without the chorus.
             r.midi(start + 1664, static_cast<uint8_t>(0x90 | kDrum), 36, 100);
             r.at(start + 2400, [&r](Ondrix&) { r.setGlobal("SFX.Chorus.On/off", 1.0f); });
         }},
        {"another velocity on the slot",
         [](tRenderHarness& r, int64_t start) {
             r.midi(start + 1008, static_cast<uint8_t>(0x90 | kDrum), 37, 30);
         }},
        {"odd sub-blocks",
         [](tRenderHarness& r, int64_t start) {
             for (const int64_t at : {1001, 1003, 1010, 2049})
                 r.at(start + at, [](Ondrix&) {});
         }},
        {"sample rate",
         [](tRenderHarness& r, int64_t start) {
             // The instrument silences itself at a new rate: the same hits again.
             r.at(start + 2 * kBlock, [](Ondrix& e) { e.setSampleRate(48000.0f); });
             for (const uint8_t key : {38, 36, 36, 37})
                 r.midi(start + 2 * kBlock + 64, static_cast<uint8_t>(0x90 | kDrum), key, 100);
         }},
    };
    const auto render = [](const tChange& change, bool reuse) {
        tRenderHarness r(probeSetup());
        EXPECT_TRUE(r.built()) << r.error();
        if (!r.built()) return tRenderOutput{};
        r.engine().setDrumVoiceCache(reuse);
        r.set(kDrum, "Chan.On/off", 1.0f);
        r.setGlobal("SFX.Chorus.On/off", 1.0f);
        r.setGlobal("SFX.Reverb.On/off", 1.0f);
        r.set(kDrum, "Chan.SFX.Chorus", 0.5f);
        r.set(kDrum, "Chan.SFX.Reverb", 0.5f);
        for (const int s : {12, 13, 14}) {
            r.set(kDrum, slotName(s, "Osc.Wave"), waveValue(kNoiseWave));
            r.set(kDrum, slotName(s, "Amp.Env.Hold"), 0.0f);
            r.set(kDrum, slotName(s, "Amp.Env.R"), 0.5f + 0.1f * static_cast<float>(s - 12));
            r.set(kDrum, slotName(s, "Amp.Env.Vel.Amount"), 0.5f);
            r.set(kDrum, slotName(s, "SFX.Chorus"), 0.3f);
            r.set(kDrum, slotName(s, "SFX.Reverb"), 0.4f);
        }
        // Ends first, once every change above has settled: the voices after it move up a record.
        r.set(kDrum, slotName(14, "Amp.Env.R"), 0.175f);
        r.leadIn(8 * kBlock);
        const int64_t start = r.position();
        const auto noteOn = static_cast<uint8_t>(0x90 | kDrum);
        r.midi(start + 5, noteOn, 38, 120);
        r.midi(start + 21, noteOn, 36, 100);
        r.midi(start + 64, noteOn, 36, 50);
        r.midi(start + 64, noteOn, 37, 70);
        change(r, start);
        return r.render(12 * kBlock);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tRenderOutput reused = render(c.change, true);
        const tRenderOutput fresh = render(c.change, false);
        ASSERT_EQ(reused.left().size(), static_cast<size_t>(12 * kBlock));
        ASSERT_EQ(fresh.left().size(), reused.left().size());
        EXPECT_GT(*std::max_element(fresh.left().begin(), fresh.left().end()), 1e-3f);
        for (int side = 0; side < 2; ++side)
            for (size_t i = 0; i < fresh.out[side].size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(reused.out[side][i]),
                          std::bit_cast<uint32_t>(fresh.out[side][i]))
                    << "side " << side << ", sample " << i;
    }
}

} // namespace
