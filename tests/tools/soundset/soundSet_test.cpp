// The fixture sound set: its content, its determinism and the generator's command line.
#include "tests/support/tempFolder.h"
#include "tools/soundset/soundSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Level of harmonic h of one cycle, in dB below the cycle's strongest harmonic.
std::vector<double> harmonicLevels(const std::vector<int16_t>& cycle) {
    // Each bin h of this plain DFT is harmonic h, because the cycle holds exactly one period; bins
    // run 0 to n/2, so 100 frames give 51 levels. The cycle must not be all zero, or strongest is
    // zero and every level becomes NaN.
    const size_t n = cycle.size();
    std::vector<double> magnitude(n / 2 + 1);
    for (size_t h = 0; h <= n / 2; ++h) {
        std::complex<double> sum;
        for (size_t k = 0; k < n; ++k)
            sum += std::polar<double>(cycle[k], -2.0 * std::numbers::pi * h * k / n);
        magnitude[h] = std::abs(sum);
    }
    const double strongest = *std::max_element(magnitude.begin(), magnitude.end());
    std::vector<double> level(magnitude.size());
    for (size_t h = 0; h < level.size(); ++h)
        level[h] = 20.0 * std::log10(magnitude[h] / strongest + 1e-12);
    return level;
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(SoundSet, SineCycleIsAnExact440HzProbeWithOneHarmonic) {
    const tSampleData sine = basicSamples()[0];
    ASSERT_EQ(sine.frames.size(), 100u);
    // A quotient of 440 with no remainder pins the rate at exactly 44000. One 100-frame cycle at
    // that rate is 440 Hz.
    EXPECT_EQ(sine.rate / sine.frames.size(), 440u);
    EXPECT_EQ(sine.rate % sine.frames.size(), 0u);
    const std::vector<double> level = harmonicLevels(sine.frames);
    // Only the strongest harmonic can sit at exactly 0 dB, so harmonic 1 must be the strongest.
    EXPECT_NEAR(level[1], 0.0, 1e-9);
    for (size_t h = 0; h < level.size(); ++h)
        if (h != 1) {
            EXPECT_LT(level[h], -60.0) << "harmonic " << h;
        }
}

TEST(SoundSet, CyclesHoldTheirHarmonicsAndNoOthers) {
    struct Case {
        int sample;
        int harmonic;
        bool present;
    };
    // Each wave is probed on both sides of its band limit, such as 40 present and 41 absent for
    // the saw, and at a harmonic that must be missing.
    const Case cases[] = {
        {1, 2, true}, {1, 40, true}, {1, 41, false},                 // saw: every harmonic up to 40
        {2, 3, true}, {2, 39, true}, {2, 2, false},  {2, 41, false}, // square: odd up to 39
        {3, 3, true}, {3, 2, false}, {3, 41, false},                 // triangle: odd
    };
    const std::vector<tSampleData> samples = basicSamples();
    for (const Case& c : cases) {
        const double level = harmonicLevels(samples[c.sample].frames)[c.harmonic];
        if (c.present)
            EXPECT_GT(level, -60.0) << "sample " << c.sample << " harmonic " << c.harmonic;
        else
            EXPECT_LT(level, -60.0) << "sample " << c.sample << " harmonic " << c.harmonic;
    }
}

TEST(SoundSet, EverySampleHasItsRateLoopLengthAndPeak) {
    struct Expected {
        uint32_t rate, loopStart;
        size_t minFrames, maxFrames;
    };
    // One-shots are checked against a range of frame counts rather than an exact length. At 22050
    // Hz, 0.25 s is about 5512 frames, which falls inside 5000–6000.
    const Expected expected[10] = {
        {44000, 1, 100, 100},   {44000, 1, 100, 100},     {44000, 1, 100, 100},
        {44000, 1, 100, 100},   {44100, 1, 32768, 32768}, {22050, 0, 5000, 6000}, // kick, about 0.25 s
        {22050, 0, 4000, 4800}, {22050, 0, 1700, 1800}, // snare about 0.2 s, closed hat 80 ms
        {22050, 0, 6500, 6700}, {22050, 0, 4000, 4800}, // open hat 300 ms, clap about 0.2 s
    };
    const std::vector<tSampleData> samples = basicSamples();
    ASSERT_EQ(samples.size(), 10u);
    for (size_t i = 0; i < samples.size(); ++i) {
        const tSampleData& s = samples[i];
        EXPECT_EQ(s.rate, expected[i].rate) << i;
        EXPECT_EQ(s.loopStart, expected[i].loopStart) << i;
        EXPECT_GE(s.frames.size(), expected[i].minFrames) << i;
        EXPECT_LE(s.frames.size(), expected[i].maxFrames) << i;
        int peak = 0;
        for (const int16_t x : s.frames)
            peak = std::max(peak, std::abs(int{x}));
        EXPECT_EQ(peak, kSoundSetPeak) << i;
        if (s.loopStart == 0) {
            // A one-shot fades out: no click when it stops.
            EXPECT_EQ(s.frames.back(), 0) << i;
            // The last ten frames must all stay quiet. Every one-shot here has at least 1700
            // frames, so the start index cannot wrap.
            for (size_t k = s.frames.size() - 10; k < s.frames.size(); ++k)
                EXPECT_LT(std::abs(int{s.frames[k]}), 300) << i << " frame " << k;
        }
    }
}

TEST(SoundSet, WavetablesNameTheirSamples) {
    struct Bank {
        std::vector<tWavetableData> waves;
        std::vector<std::string> names;
        int16_t firstSample, rootKey;
        uint8_t keyFollow;
    };
    // Bank one holds samples 0–4 with root key 69 and key follow on. Bank two holds samples 5–9
    // with root key 60 and key follow off.
    const Bank banks[] = {
        {basicWaves(), {"Sine", "Saw", "Square", "Triangle", "Noise"}, 0, 69, 1},
        {drumWaves(), {"Kick", "Snare", "Closed Hat", "Open Hat", "Clap"}, 5, 60, 0},
    };
    for (const Bank& bank : banks) {
        ASSERT_EQ(bank.waves.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            const tWavetableData& w = bank.waves[i];
            EXPECT_EQ(w.name, bank.names[i]);
            EXPECT_EQ(w.keyFollow, bank.keyFollow);
            // Wave i's single region must point at sample firstSample + i.
            const tSampleID region{0, static_cast<int16_t>(bank.firstSample + i), bank.rootKey, 127};
            ASSERT_EQ(w.regions.size(), 1u);
            EXPECT_EQ(w.regions[0], region);
        }
    }
}

TEST(SoundSet, TwoRunsWriteIdenticalBytesAndTheBuildTreeHoldsThem) {
    tTempFolder temp;
    ASSERT_EQ(writeSoundSet(temp.file("one")), 0);
    // The trailing slash checks that a folder given with a separator yields the same files.
    ASSERT_EQ(writeSoundSet(temp.file("two") + "/"), 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.file("one")))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    // Only the six banks: no temporary file left behind.
    EXPECT_EQ(names, (std::vector<std::string>{"000 Basic Waves.wvt", "000 Basic.smp", "000 Melody.pth",
                                               "001 Drum Kits.pth", "001 Drums.wvt", "050 Start.pth"}));
    for (const std::string& name : names) {
        const std::string bytes = readFile(fs::path(temp.file("one")) / name);
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, readFile(fs::path(temp.file("two")) / name)) << name;
        // The build made the same set from the same generator.
        EXPECT_EQ(bytes, readFile(fs::path(ONDRIX_FIXTURE_SOUNDSET_DIR) / name)) << name;
    }
}

// The command runs through the shell with its error output discarded. A run that does not exit
// normally, such as one killed by a signal, reports -1.
int runGenerator(const std::string& arguments) {
    const int status =
        std::system((std::string(ONDRIX_SOUNDSET_PATH) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SoundSet, GeneratorCommandLine) {
    tTempFolder temp;
    std::ofstream(temp.file("plain")) << "not a folder";
    const struct {
        std::string arguments;
        int status;
    } cases[] = {
        {"--out '" + temp.file("set/deep") + "'", 0}, {"", 2}, {"--out", 2}, {"--bogus", 2},
        {"--out '" + temp.file("plain") + "'", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runGenerator(c.arguments), c.status) << c.arguments;
    // The first case's folder did not exist beforehand, so this file shows the generator created
    // the nested path.
    EXPECT_TRUE(fs::exists(temp.file("set/deep/000 Basic.smp")));
}

} // namespace
