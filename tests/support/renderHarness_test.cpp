// The render harness itself: parameter names, the four outputs, calls at exact samples and the
// host's time information.
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "tests/support/renderHarness.h"
#include "tests/support/signalAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RenderHarness, FindsParametersByTheirNames) {
    tRenderHarness h;
    ASSERT_TRUE(h.built()) << h.error();
    EXPECT_EQ(h.paramIndex(-1, "Master.Tune"), 1);
    EXPECT_EQ(h.paramIndex(0, "Chan.Volume"), prm::chanIndex(0, prm::chanVolume));
    EXPECT_EQ(h.paramIndex(2, "Osc.Mix"), prm::chanIndex(2, prm::oscMix));
    EXPECT_EQ(h.paramIndex(0, "Osc.1.Wave"), prm::chanIndex(0, prm::oscWave));
    EXPECT_EQ(h.paramIndex(0, "No Such Thing"), -1);
    // A drum channel has no oscillator mix.
    h.set(2, "Chan.Mode", 1.0f);
    EXPECT_EQ(h.paramIndex(2, "Osc.Mix"), -1);

    h.set(0, "Osc.Mix", 0.25f);
    EXPECT_FLOAT_EQ(h.engine().getParam(prm::chanIndex(0, prm::oscMix)), 0.25f);
}

TEST(RenderHarness, RendersTheFourOutputsAndRunsCallsAtTheirSample) {
    tRenderHarness h;
    ASSERT_TRUE(h.built()) << h.error();
    std::vector<int64_t> seen;
    h.at(1000, [&](Ondrix&) { seen.push_back(h.position()); });
    h.at(10, [&](Ondrix&) { seen.push_back(h.position()); });
    h.at(1000, [&](Ondrix&) { seen.push_back(-h.position()); });
    const tRenderOutput first = h.render(700);
    EXPECT_EQ(seen, (std::vector<int64_t>{10}));
    for (const std::vector<float>& channel : first.out)
        EXPECT_EQ(channel.size(), 700u);
    const tRenderOutput second = h.render(1300);
    EXPECT_EQ(seen, (std::vector<int64_t>{10, 1000, -1000}));
    EXPECT_EQ(second.out[3].size(), 1300u);
    EXPECT_EQ(h.position(), 2000);
    // Nothing is played: every output is silent.
    for (const std::vector<float>& channel : second.out)
        EXPECT_EQ(lastSoundIndex(channel), -1);
}

TEST(RenderHarness, GivesTheHostTimeAndMovesThePositionWhilePlaying) {
    tRenderHarness h({.sampleRate = 48000.0, .blockSize = 4800});
    ASSERT_TRUE(h.built()) << h.error();
    h.setTime(150.0, 4.0, true);
    h.render(4800 * 3);
    EXPECT_EQ(h.engine().getTimeInfoBPM(), 150.0);
    EXPECT_TRUE(h.engine().getTimeInfoIsPlaying());
    // 4,800 samples at 48 kHz and 150 beats per minute are a quarter of a beat; the last block
    // started at beat 4.5 and the engine may have moved on through it.
    EXPECT_GE(h.engine().getTimeInfoPPQ(), 4.5 - 1e-9);
    EXPECT_LE(h.engine().getTimeInfoPPQ(), 4.75 + 1e-9);
}

TEST(RenderHarness, DeliversMidiAtItsSample) {
    // A looped wave of one constant value, so that the first sample of the note already sounds.
    tRenderSetup setup;
    setup.probeSamples = {{44100, 1, std::vector<int16_t>(100, 8192)}};
    setup.probeWaves = {{"Constant", 1, {{probeSampleBank, 0, 69, 127}}}};
    tRenderHarness h(setup);
    ASSERT_TRUE(h.built()) << h.error();
    h.setUpQuiet(0);
    h.set(0, "Osc.1.Wave", waveValue(probeWave(1)));
    h.set(0, "Osc.2.Wave", 0.0f);
    h.leadIn();
    const int64_t start = h.position();
    h.midi(start + 1000, 0x90, 60, 127);
    h.midi(start + 3001, 0x80, 60, 0);
    const tRenderOutput out = h.render(6000);
    EXPECT_EQ(onsetIndex(out.left()), 1000);
    // The default release is 10 ms.
    EXPECT_NEAR(static_cast<double>(lastSoundIndex(out.left())), 3001 + 441, 20);
}

} // namespace
