// The signal measurements of the render tests, each on a signal whose answer is known.
#include "tests/support/audioProbe.h"
#include "tests/support/signalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double rate = 44100.0;

// The sample count is seconds x rate, truncated; for example 441 Hz over 0.5 s gives 22050
// samples. The default phase of 0.3 rad keeps the first sample off zero.
std::vector<float> sine(double hz, double seconds, double amplitude = 0.5, double phase = 0.3) {
    std::vector<float> signal(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate + phase));
    return signal;
}

// These frequencies fall between the spectrum's bins, and the two lengths give different bin
// spacings, so the 0.02-cent bound relies on dftPeakHz's interpolation between bins.
TEST(SignalAnalysis, TheSpectralPeakFindsAToneBetweenTheBins) {
    for (const double hz : {55.5, 440.0, 437.31, 1234.567, 8012.3})
        for (const double seconds : {1.0, 1.37}) {
            const double found = dftPeakHz(sine(hz, seconds), rate, 20.0, 20000.0);
            EXPECT_NEAR(centsBetween(found, hz), 0.0, 0.02) << hz << " Hz over " << seconds << " s";
        }
}

// The 440 Hz tone is 18 dB below the 1000 Hz one, so a 300 to 600 Hz band finds 440 only if the
// search stays inside it, while the full band must pick 1000.
TEST(SignalAnalysis, TheSpectralPeakLooksOnlyInsideItsBand) {
    std::vector<float> mixed = sine(440.0, 1.0, 0.1);
    const std::vector<float> loud = sine(1000.0, 1.0, 0.8);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] += loud[i];
    EXPECT_NEAR(centsBetween(dftPeakHz(mixed, rate, 300.0, 600.0), 440.0), 0.0, 0.1);
    EXPECT_NEAR(centsBetween(dftPeakHz(mixed, rate, 20.0, 20000.0), 1000.0), 0.0, 0.1);
    EXPECT_EQ(dftPeakHz({}, rate, 20.0, 20000.0), 0.0);
}

// At 441 Hz and 44100 samples a second, one period is exactly 100 samples. 0.5 s holds about 220
// periods, hence more than 200 periods between crossings. A constant 0.25 never crosses zero, so
// meanPeriod gives 0.
TEST(SignalAnalysis, ZeroCrossingsGiveThePeriod) {
    const std::vector<float> tone = sine(441.0, 0.5); // 100 samples a period
    const std::vector<double> periods = zeroCrossingPeriods(tone);
    ASSERT_GT(periods.size(), 200u);
    for (const double p : periods)
        EXPECT_NEAR(p, 100.0, 0.01);
    EXPECT_NEAR(meanPeriod(tone), 100.0, 0.001);
    EXPECT_EQ(meanPeriod(std::vector<float>(100, 0.25f)), 0.0);
}

// A 1 ms frame is 44 whole samples at this rate. 900 samples make 20 frames with 20 samples left
// over and dropped; frame 10 starts at sample 440, where the alternating part begins.
TEST(SignalAnalysis, RmsComesInWholeFramesOfAMillisecond) {
    // 44 samples a frame at 44.1 kHz: 10 frames of 0.5, then 10 of 0.25 with alternating signs.
    std::vector<float> signal(440, 0.5f);
    for (int i = 0; i < 440 + 20; ++i)
        signal.push_back(i % 2 ? 0.25f : -0.25f);
    const std::vector<double> frames = rmsFrames(signal, rate);
    ASSERT_EQ(frames.size(), 20u);
    EXPECT_DOUBLE_EQ(frames[0], 0.5);
    EXPECT_DOUBLE_EQ(frames[9], 0.5);
    EXPECT_DOUBLE_EQ(frames[10], 0.25);
    EXPECT_DOUBLE_EQ(frames[19], 0.25);
}

// The ±1e-16 noise stays below silenceLevel (1e-9). A magnitude of 3e-9 counts as sound even
// though the sample is negative, and starting from 1235 skips past it to 1500.
TEST(SignalAnalysis, TheOnsetIsTheFirstSampleAboveTheNoiseFloor) {
    std::vector<float> signal(2000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = i % 2 ? 1e-16f : -1e-16f; // the engine's anti-denormal noise
    EXPECT_EQ(onsetIndex(signal), -1);
    EXPECT_EQ(lastSoundIndex(signal), -1);
    signal[1234] = -3e-9f;
    signal[1500] = 0.5f;
    EXPECT_EQ(onsetIndex(signal), 1234);
    EXPECT_EQ(onsetIndex(signal, 1235), 1500);
    EXPECT_EQ(lastSoundIndex(signal), 1500);
}

TEST(SignalAnalysis, BandPowerSeparatesTwoTones) {
    std::vector<float> mixed = sine(500.0, 0.2, 0.5);
    const std::vector<float> high = sine(5000.0, 0.2, 0.05);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] += high[i];
    const double low = bandPower(mixed, rate, 400.0, 600.0);
    const double top = bandPower(mixed, rate, 4900.0, 5100.0);
    // Power goes with the square of the amplitude: 20 dB apart.
    EXPECT_NEAR(10.0 * std::log10(low / top), 20.0, 0.1);
}

// 0.5 against 0.00005 is an amplitude ratio of 10^4, which is 80 dB in power. The band from 3300
// to 5000 Hz lies 660 Hz or more beyond the strong tone and must hold under a thousandth of the
// weak tone's power.
TEST(SignalAnalysis, TheWindowedSpectrumShowsAWeakToneBesideAStrongOne) {
    // A tone 80 dB down, 300 Hz away from a strong one that falls between the bins.
    std::vector<float> mixed = sine(2637.02, 0.1, 0.5);
    const std::vector<float> weak = sine(2937.0, 0.1, 0.00005);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] += weak[i];
    const tPowerSpectrum spectrum = powerSpectrum(mixed, rate);
    const double strong = spectrum.band(2500.0, 2780.0);
    const double near = spectrum.band(2880.0, 3000.0);
    const double empty = spectrum.band(3300.0, 5000.0);
    EXPECT_NEAR(10.0 * std::log10(strong / near), 80.0, 1.0);
    EXPECT_LT(empty, near * 1e-3);
}

} // namespace
