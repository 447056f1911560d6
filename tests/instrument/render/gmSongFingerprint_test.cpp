// The sound of the whole engine held to a stored take: the General MIDI arrangement (tools/gmsong)
// rendered on the fixture sound set at 48 kHz in blocks of 300 samples, every channel on, and the
// RMS of each output pair per 100 ms compared with the table in gmSongFingerprint.h within 0.1 dB.
// Faster renderers must keep the sound; a change that moves any window of either pair by more
// fails here, where the tests of single voices would miss what the channels, the sends and the
// voice allocation make of it.
//
// The table is written by this test itself: with ONDRIX_WRITE_FINGERPRINT naming a file, the test
// writes the table of the present render there instead of comparing (to be done only when the
// sound is meant to change, and said so in the commit; clang-format the file after).

#include "tests/support/renderHarness.h"
#include "tools/gmsong/gmSong.h"
#include "tools/host/MidiFileReader.h"

#include "tests/instrument/render/gmSongFingerprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 300;
constexpr int64_t kWindow = 4800; // 100 ms, 16 blocks
constexpr double kTailSeconds = 2.0;
constexpr double kToleranceDb = 0.1;
// Windows quieter than this compare as this: the voice paths agree to 90 dB, not further, and the
// anti-denormal noise on a silent bus is no sound.
constexpr double kFloorDb = -90.0;

// The RMS of one output pair (both sides together) per window, in dB of full scale.
std::vector<double> pairLevels(const tRenderOutput& output, int pair) {
    const std::vector<float>& left = output.out[2 * pair];
    const std::vector<float>& right = output.out[2 * pair + 1];
    std::vector<double> levels;
    for (size_t start = 0; start + kWindow <= left.size(); start += kWindow) {
        double sum = 0.0;
        for (size_t k = start; k < start + kWindow; ++k)
            sum += static_cast<double>(left[k]) * left[k] + static_cast<double>(right[k]) * right[k];
        const double rms = std::sqrt(sum / (2.0 * kWindow));
        levels.push_back(std::max(kFloorDb, 20.0 * std::log10(std::max(rms, 1e-30))));
    }
    return levels;
}

void writeTable(const char* path, const std::vector<double> (&levels)[2]) {
    FILE* file = std::fopen(path, "w");
    ASSERT_NE(file, nullptr) << path;
    std::fprintf(file,
                 "#pragma once\n\n// The RMS per 100 ms of the General MIDI arrangement on the fixture set, "
                 "in dB, main pair\n"
                 "// then sub pair, as gmSongFingerprint_test.cpp measures it. Written by that test with\n"
                 "// ONDRIX_WRITE_FINGERPRINT (and clang-formatted); never edited by hand.\n\n"
                 "inline constexpr int kFingerprintWindows = %zu;\n"
                 "inline constexpr double kFingerprintDb[2][kFingerprintWindows] = {\n",
                 levels[0].size());
    for (const std::vector<double>& pair : levels) {
        std::fprintf(file, "    {");
        for (size_t k = 0; k < pair.size(); ++k)
            std::fprintf(file, "%s%.3f,", k % 8 == 0 ? "\n        " : " ", pair[k]);
        std::fprintf(file, "\n    },\n");
    }
    std::fprintf(file, "};\n");
    std::fclose(file);
}

TEST(GeneralMidiFingerprint, ArrangementKeepsItsLevelsOnBothPairs) {
    const std::vector<uint8_t> bytes = gmSongFile();
    MidiSong song;
    std::string error;
    ASSERT_TRUE(readMidiFile(bytes.data(), bytes.size(), song, error)) << error;

    tRenderHarness harness({.sampleRate = kRate, .blockSize = kBlock});
    ASSERT_TRUE(harness.built()) << harness.error();
    for (int ch = 0; ch < 16; ++ch)
        harness.set(ch, "Chan.On/off", 1.0f);

    const auto frames = static_cast<int64_t>((song.lengthSeconds + kTailSeconds) * kRate);
    tRenderOutput output;
    size_t next = 0;
    // A window's events are queued before it renders, so the harness looks through few at a time.
    for (int64_t position = 0; position < frames; position += kWindow) {
        for (; next < song.events.size(); ++next) {
            const SongEvent& event = song.events[next];
            const auto at = static_cast<int64_t>(std::llround(event.seconds * kRate));
            if (at >= position + kWindow) break;
            if (event.size == 0) continue;
            harness.midi(at, event.bytes[0], event.bytes[1], event.bytes[2]);
        }
        const tRenderOutput part = harness.render(kWindow);
        for (int k = 0; k < 4; ++k)
            output.out[k].insert(output.out[k].end(), part.out[k].begin(), part.out[k].end());
    }
    const std::vector<double> levels[2] = {pairLevels(output, 0), pairLevels(output, 1)};

    if (const char* path = std::getenv("ONDRIX_WRITE_FINGERPRINT"); path && *path) {
        writeTable(path, levels);
        GTEST_SKIP() << "wrote the table to " << path;
    }

    // The song sounds on the main pair (a table of silence would hold nothing).
    EXPECT_GT(*std::max_element(levels[0].begin(), levels[0].end()), -30.0);
    for (int pair = 0; pair < 2; ++pair) {
        ASSERT_EQ(levels[pair].size(), static_cast<size_t>(kFingerprintWindows)) << "pair " << pair;
        int wrong = 0;
        for (size_t k = 0; k < levels[pair].size(); ++k) {
            const double stored = kFingerprintDb[pair][k];
            if (std::abs(levels[pair][k] - stored) <= kToleranceDb) continue;
            if (++wrong <= 10)
                ADD_FAILURE() << "pair " << pair << ", window " << k << " (" << 0.1 * static_cast<double>(k)
                              << " s): " << levels[pair][k] << " dB, stored " << stored << " dB";
        }
        EXPECT_EQ(wrong, 0) << "windows off the stored level on pair " << pair;
    }
}

} // namespace
