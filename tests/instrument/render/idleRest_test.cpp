// Idle channels and silent send effects rest: the render with resting is the full render, sample
// for sample within float rounding, a rested channel's LFO stands where the full render's does to
// the bit, and a rested channel or send sounds again from the very sample its next note or its
// input comes.
#include "effects/CSFX.h"
#include "tests/support/renderHarness.h"
#include "tests/support/signalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

struct tIdleCase {
    const char* name;
    int channel;
    int key;
    bool insert; // an insert in use on the channel: it keeps running, only the mix rests
    bool lfo;    // the LFO bends the pitch: its phase must have moved at rest as in the full render
    // An event in the middle of a block moves a smoothed setting (the filter's resonance) while
    // the channel rests: it must slew there as in the full render, after sub-blocks found it
    // standing.
    bool settingMoves = false;
};

struct tIdleRun {
    tRenderOutput out;
    bool chanRested = false;   // the channel was at rest just before the second note
    bool reverbRested = false; // the send reverb too
    bool reverbRestedAfter = false;
    // The channel's LFO just before the second note: its phase, its fraction and both outputs.
    int32_t lfoPhase = 0;
    float lfoState[3] = {};
    // The melody channel's smoothed and live resonance just before the second note, and its
    // smoothed resonance a few sub-blocks after the event that moves it.
    float resonance[2] = {};
    float resonanceMoving = 0.0f;
};

// Lead-in, a note, then a silence long enough for the short reverb's tail to fall below the floor,
// and a second note in the middle of a host block and of a sub-block.
constexpr int64_t kFirst = 4096 + 37;
constexpr int64_t kSecond = kFirst + 3 * 44100 + 1001;
constexpr int64_t kLength = kSecond + 8000;

tIdleRun renderCase(const tIdleCase& c, bool rest) {
    tIdleRun run;
    tRenderHarness h;
    EXPECT_TRUE(h.built()) << h.error();
    if (!h.built()) return run;
    h.engine().setIdleRest(rest);
    h.set(c.channel, "Chan.On/off", 1.0f);
    h.set(c.channel, "Chan.SFX.Reverb", 0.5f);
    h.set(c.channel, "Chan.SFX.Chorus", 0.5f);
    h.setGlobal("SFX.Chorus.On/off", 1.0f);
    h.setGlobal("SFX.Reverb.On/off", 1.0f);
    h.setGlobal("SFX.Reverb.Time", 0.0f);
    if (c.insert) {
        h.setGlobal("Master.IFX.On/off", 1.0f);
        h.set(c.channel, "IFX.1.Type", 1.0f / 33.0f);
        h.set(c.channel, "IFX.1.On/off", 1.0f);
    }
    if (c.lfo) {
        h.set(c.channel, "LFO.Rate", 0.45f);
        h.set(c.channel, "LFO.Level", 1.0f);
        h.set(c.channel, "Osc.LFO Amount", 0.25f);
    }
    const auto status = static_cast<uint8_t>(c.channel);
    h.midi(kFirst, 0x90 | status, static_cast<uint8_t>(c.key), 100);
    h.midi(kFirst + 3000, 0x80 | status, static_cast<uint8_t>(c.key), 64);
    if (c.settingMoves) {
        // The resonance's NRPN, within a host block and a sub-block, long after the channel came
        // to rest, and the smoothed resonance read before the next block begins.
        constexpr int64_t kMove = kSecond - 20000 + 5;
        h.midi(kMove, 0xB0 | status, 99, 0x01);
        h.midi(kMove, 0xB0 | status, 98, 0x21);
        h.midi(kMove, 0xB0 | status, 6, 20);
        h.at(kMove + 64, [&run, &c](Ondrix& e) {
            run.resonanceMoving = e.stateCurrent.chan[c.channel].melody.filterResonance;
        });
    }
    h.at(kSecond - 16, [&run, &c](Ondrix& e) {
        run.chanRested = e.chanAtRest(e.stateLive.chan[c.channel]);
        run.reverbRested = e.stateLive.sfx[1].effect->isResting();
        const tChanState& chan = e.stateLive.chan[c.channel];
        run.lfoPhase = chan.melody.lfoPhase;
        run.lfoState[0] = chan.melody.lfoFraction;
        run.lfoState[1] = chan.lfoOut[0];
        run.lfoState[2] = chan.lfoOut[1];
        run.resonance[0] = e.stateCurrent.chan[c.channel].melody.filterResonance;
        run.resonance[1] = chan.melody.filterResonance;
    });
    h.midi(kSecond, 0x90 | status, static_cast<uint8_t>(c.key), 100);
    h.midi(kSecond + 3000, 0x80 | status, static_cast<uint8_t>(c.key), 64);
    h.at(kSecond + 16, [&run](Ondrix& e) { run.reverbRestedAfter = e.stateLive.sfx[1].effect->isResting(); });
    run.out = h.render(kLength);
    return run;
}

class IdleRest : public testing::TestWithParam<tIdleCase> {};

TEST_P(IdleRest, RestingRendersWhatTheFullRenderDoesAndWakesOnTheNote) {
    const tIdleCase& c = GetParam();
    const tIdleRun rested = renderCase(c, true);
    const tIdleRun full = renderCase(c, false);
    ASSERT_EQ(rested.out.left().size(), static_cast<size_t>(kLength));
    ASSERT_EQ(full.out.left().size(), static_cast<size_t>(kLength));

    EXPECT_EQ(rested.chanRested, !c.insert);
    EXPECT_TRUE(rested.reverbRested) << "the short reverb should have rested in the silence";
    EXPECT_FALSE(rested.reverbRestedAfter);
    EXPECT_FALSE(full.reverbRested);
    // A resting LFO makes the full render's steps, the same sums in the same order: to the bit.
    EXPECT_EQ(rested.lfoPhase, full.lfoPhase);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::bit_cast<uint32_t>(rested.lfoState[k]), std::bit_cast<uint32_t>(full.lfoState[k]))
            << k;
    // The smoothed settings of a resting channel move as in the full render, to the bit.
    EXPECT_EQ(std::bit_cast<uint32_t>(rested.resonance[0]), std::bit_cast<uint32_t>(full.resonance[0]));
    if (c.settingMoves) {
        EXPECT_EQ(std::bit_cast<uint32_t>(rested.resonanceMoving),
                  std::bit_cast<uint32_t>(full.resonanceMoving));
        EXPECT_NE(full.resonanceMoving, full.resonance[0]) << "the resonance should still be on its way";
        EXPECT_EQ(rested.resonance[0], rested.resonance[1])
            << "the resonance should have reached the new value";
        EXPECT_NEAR(rested.resonance[1], 20.0f / 127.0f, 0.01f) << "the NRPN should have set the resonance";
    }

    float peak = 0.0f;
    float gap = 0.0f;
    for (int side = 0; side < 2; ++side)
        for (size_t i = 0; i < static_cast<size_t>(kLength); ++i) {
            peak = std::max(peak, std::fabs(full.out.out[side][i]));
            gap = std::max(gap, std::fabs(rested.out.out[side][i] - full.out.out[side][i]));
        }
    EXPECT_GT(peak, 0.01f);
    EXPECT_LT(gap, 1e-6f * std::max(peak, 1.0f));

    // The second note sounds from its own sample in both, and not before.
    const auto from = static_cast<size_t>(kSecond - 4000);
    const long onset = onsetIndex(full.out.left(), from);
    EXPECT_EQ(onsetIndex(rested.out.left(), from), onset);
    EXPECT_GE(onset, kSecond);
    EXPECT_LT(onset, kSecond + 16);
}

INSTANTIATE_TEST_SUITE_P(Render, IdleRest,
                         testing::Values(tIdleCase{"Melody", 0, 60, false, false},
                                         tIdleCase{"Drum", 9, 36, false, false},
                                         tIdleCase{"MelodyWithInsert", 0, 60, true, false},
                                         tIdleCase{"MelodyWithLFO", 0, 60, false, true},
                                         tIdleCase{"MelodySettingMoves", 0, 60, false, false, true}),
                         [](const testing::TestParamInfo<tIdleCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
