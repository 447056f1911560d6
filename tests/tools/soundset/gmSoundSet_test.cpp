// The General MIDI factory set as the build wrote it, played by the instrument the way a General
// MIDI file plays it: program changes on melody channels and on the rhythm part, notes, a GM
// System On. It is never computed here: the build's copy is linked into each test's folder.
#include "tests/support/InProcessHost.h"
#include "tests/support/audioProbe.h"
#include "tests/support/processRun.h"
#include "tests/support/renderHarness.h"
#include "tests/support/signalAnalysis.h"
#include "tests/support/smfWriter.h"
#include "tools/soundset/gmSoundSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRate = 32000.0;
constexpr int kMelodyChan = 0;
constexpr int kDrumChan = 9;

int64_t framesOf(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * kRate));
}

double dbOf(double level) {
    return 20.0 * std::log10(std::max(level, 1e-12));
}

double rmsOf(const std::vector<float>& x, int64_t from, int64_t to) {
    double sum = 0.0;
    for (int64_t k = from; k < to; ++k)
        sum += static_cast<double>(x[static_cast<size_t>(k)]) * x[static_cast<size_t>(k)];
    return std::sqrt(sum / static_cast<double>(std::max<int64_t>(1, to - from)));
}

bool allFinite(const std::vector<float>& x) {
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

// An instrument holding the factory set, with the shared effects off so that a channel is heard
// dry, and only the channel under test on (the others would only cost time).
class GmSoundSet : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.built()) << harness.error();
        harness.setGlobal("SFX.Chorus.On/off", 0.0f);
        harness.setGlobal("SFX.Reverb.On/off", 0.0f);
    }

    // Only channel `on` plays; its smoothed settings have reached their values.
    void onlyChannelOn(int on) {
        for (int ch = 0; ch < 16; ++ch)
            harness.set(ch, "Chan.On/off", ch == on ? 1.0f : 0.0f);
        harness.leadIn();
    }

    // A program change, then a note on key at velocity for `seconds` (and its release cut off
    // by the next program change); the left side of the main pair from the note on.
    std::vector<float> play(int ch, int program, int key, int velocity, double seconds,
                            int64_t settle = 4096) {
        const int64_t start = harness.position();
        harness.midi(start, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(program), 0);
        harness.midi(start + settle, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key),
                     static_cast<uint8_t>(velocity));
        harness.midi(start + settle + framesOf(seconds), static_cast<uint8_t>(0x80 | ch),
                     static_cast<uint8_t>(key), 0);
        const tRenderOutput out = harness.render(settle + framesOf(seconds));
        return slice(out.left(), static_cast<size_t>(settle), out.left().size());
    }

    tRenderHarness harness{{.sampleRate = kRate, .soundSetFolder = ONDRIX_SOUNDSET_DIR}};
};

// Programs whose instrument has no definite pitch: the sound effects.
bool unpitched(int program) {
    return program >= 119; // reverse cymbal, fret noise, breath, seashore, bird, telephone, helicopter,
                           // applause, gunshot
}

TEST_F(GmSoundSet, EveryProgramSoundsAcrossTheKeyboardAndPlaysA4At440Hz) {
    onlyChannelOn(kMelodyChan);
    const double headroom = std::pow(10.0, kGmSongHeadroomDb / 20.0);
    for (int program = 0; program < 128; ++program) {
        SCOPED_TRACE(testing::Message() << "program " << program << " " << kGmProgramNames[program]);
        for (const int key : {36, 60, 84}) {
            const std::vector<float> note = play(kMelodyChan, program, key, 100, 0.15, 256);
            EXPECT_TRUE(allFinite(note)) << "key " << key;
            EXPECT_GT(peakOf(note, framesOf(0.005), framesOf(0.15)), 1e-3 * headroom) << "key " << key;
        }
        EXPECT_STREQ(harness.engine().getChanName(kMelodyChan), kGmProgramNames[program]);
        if (unpitched(program)) continue;
        // The pitch is read with the vibrato taken away, once the filter's envelope has settled.
        const int lfoLevel = harness.paramIndex(kMelodyChan, "LFO.Level");
        harness.at(harness.position() + 1, [lfoLevel](Ondrix& o) { o.setParam(lfoLevel, 0.0f); });
        const std::vector<float> a4 = play(kMelodyChan, program, 69, 100, 0.7, 256);
        const double hz = dftPeakHz(slice(a4, framesOf(0.3), framesOf(0.7)), kRate, 400.0, 480.0);
        EXPECT_NEAR(centsBetween(hz, 440.0), 0.0, 1.0);
    }
}

// How a held note develops: struck and plucked instruments die away while the key is held,
// blown, bowed and electric ones hold their level; all 128 sit near one loudness.
TEST_F(GmSoundSet, FamiliesDecayOrSustainAndEveryProgramHasTheSameLoudness) {
    enum tShape { decays, sustains, either };
    const struct {
        int first, last;
        tShape shape;
        const char* family;
    } families[] = {
        {0, 15, decays, "pianos and chromatic percussion"},
        {16, 23, sustains, "organs"},
        {24, 39, decays, "guitars and basses"},
        {40, 44, sustains, "strings"},
        {45, 46, decays, "pizzicato and harp"},
        {47, 47, either, "timpani"},
        {48, 55, either, "ensembles"},
        {56, 79, sustains, "brass, reeds and pipes"},
        {80, 87, either, "synth leads"},
        {88, 95, sustains, "pads"},
        {96, 103, either, "synth effects"},
        {104, 108, decays, "plucked ethnic"},
        {109, 127, either, "ethnic, percussive and effects"},
    };
    onlyChannelOn(kMelodyChan);
    std::vector<double> loudness(128);
    for (const auto& family : families)
        for (int program = family.first; program <= family.last; ++program) {
            SCOPED_TRACE(testing::Message()
                         << family.family << ": program " << program << " " << kGmProgramNames[program]);
            // The shapes need two seconds of the note, the loudness one.
            const std::vector<float> note =
                play(kMelodyChan, program, 60, 100, family.shape == either ? 1.0 : 2.05);
            loudness[program] = dbOf(rmsOf(note, 0, framesOf(1.0)));
            if (family.shape == either) continue;
            const std::vector<double> frames = rmsFrames(note, kRate, 0.1);
            const double peak = dbOf(*std::max_element(frames.begin(), frames.end()));
            const double at05 = dbOf(frames[5]), at2 = dbOf(frames[19]);
            if (family.shape == decays) {
                EXPECT_LE(at2, peak - 12.0) << "peak " << peak;
            } else if (family.shape == sustains) {
                EXPECT_NEAR(at2, at05, 3.0) << kGmProgramNames[program];
            }
        }
    std::vector<double> sorted = loudness;
    std::nth_element(sorted.begin(), sorted.begin() + 64, sorted.end());
    const double median = sorted[64];
    // Alone, less the room every program leaves for songs.
    EXPECT_GT(median, -32.0 + kGmSongHeadroomDb);
    EXPECT_LT(median, -22.0 + kGmSongHeadroomDb);
    for (int program = 0; program < 128; ++program)
        EXPECT_NEAR(loudness[program], median, 3.0)
            << "program " << program << " " << kGmProgramNames[program];
}

// What a new instance plays: the General MIDI default on all 16 channels, with channel 10 a
// rhythm part whose program changes pick kits.
TEST_F(GmSoundSet, ANewInstanceStartsInTheGeneralMidiDefaultState) {
    Ondrix& engine = harness.engine();
    for (int ch = 0; ch < 16; ++ch) {
        SCOPED_TRACE(testing::Message() << "channel " << ch + 1);
        EXPECT_TRUE(engine.getChanOn(ch));
        EXPECT_EQ(engine.getChanMode(ch), ch == kDrumChan ? 1 : 0);
        EXPECT_STREQ(engine.getChanName(ch), ch == kDrumChan ? kGmKitNames[0] : kGmProgramNames[0]);
    }
    const struct {
        int ch, program;
        const char* name;
    } changes[] = {
        {kDrumChan, 8, kGmKitNames[1]},  {kDrumChan, 59, kGmKitNames[7]},
        {kDrumChan, 0, kGmKitNames[0]},  {kMelodyChan, 81, kGmProgramNames[81]},
        {15, 127, kGmProgramNames[127]},
    };
    for (const auto& c : changes) {
        harness.midi(harness.position(), static_cast<uint8_t>(0xC0 | c.ch), static_cast<uint8_t>(c.program),
                     0);
        harness.render(64);
        EXPECT_STREQ(engine.getChanName(c.ch), c.name) << "program " << c.program << " on " << c.ch + 1;
    }
}

// Every kit sounds on every key of the General MIDI map, and every sound ends by itself.
TEST_F(GmSoundSet, EveryKeyOfEveryKitSoundsAndEndsByItself) {
    onlyChannelOn(kDrumChan);
    for (int kit = 0; kit < 8; ++kit) {
        SCOPED_TRACE(kGmKitNames[kit]);
        std::vector<double> peaks;
        for (int key = kGmFirstDrumKey; key <= kGmLastDrumKey; ++key) {
            const std::vector<float> hit = play(kDrumChan, 8 * kit, key, 100, 0.06, 64);
            peaks.push_back(dbOf(peakOf(hit, framesOf(0.002), framesOf(0.06))));
        }
        // Every key in a band below the kick (key 36): none louder, none lost under the kit.
        const double kick = peaks[36 - kGmFirstDrumKey];
        EXPECT_LT(kick, -6.0);
        for (int key = kGmFirstDrumKey; key <= kGmLastDrumKey; ++key) {
            EXPECT_LE(peaks[key - kGmFirstDrumKey], kick + 1.0) << "key " << key;
            EXPECT_GE(peaks[key - kGmFirstDrumKey], kick - 24.0) << "key " << key;
        }
        const int64_t start = harness.position();
        harness.midi(start, 0xC0 | kDrumChan, static_cast<uint8_t>(8 * kit), 0);
        for (int key = kGmFirstDrumKey; key <= kGmLastDrumKey; ++key) {
            harness.midi(start + 64, 0x90 | kDrumChan, static_cast<uint8_t>(key), 100);
            harness.midi(start + 64 + framesOf(0.05), 0x80 | kDrumChan, static_cast<uint8_t>(key), 0);
        }
        const tRenderOutput all = harness.render(framesOf(4.5));
        EXPECT_LT(peakOf(all.left(), framesOf(4.2), framesOf(4.5)), silenceLevel);
    }
}

double centroidHz(const std::vector<float>& signal) {
    const tPowerSpectrum spectrum = powerSpectrum(signal, kRate);
    double weighted = 0.0, total = 0.0;
    for (size_t k = 0; k < spectrum.bins.size(); ++k) {
        weighted += spectrum.bins[k] * k * spectrum.binHz;
        total += spectrum.bins[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// The kick is low and the closed hi-hat bright in every kit, and a closed hi-hat chokes an open
// one that still rings.
TEST_F(GmSoundSet, KicksAreLowHiHatsBrightAndAClosedHatCutsAnOpenOne) {
    onlyChannelOn(kDrumChan);
    for (int kit = 0; kit < 8; ++kit) {
        SCOPED_TRACE(kGmKitNames[kit]);
        EXPECT_LT(centroidHz(play(kDrumChan, 8 * kit, 36, 100, 0.3, 64)), 250.0);
        EXPECT_GT(centroidHz(play(kDrumChan, 8 * kit, 42, 100, 0.1, 64)), 5000.0);

        const std::vector<float> open = play(kDrumChan, 8 * kit, 46, 100, 0.4, 64);
        const int64_t start = harness.position();
        harness.midi(start, 0xC0 | kDrumChan, static_cast<uint8_t>(8 * kit), 0);
        harness.midi(start + 64, 0x90 | kDrumChan, 46, 100);
        harness.midi(start + 64 + framesOf(0.1), 0x90 | kDrumChan, 42, 100);
        const std::vector<float> cut =
            slice(harness.render(64 + framesOf(0.4)).left(), 64, 64 + framesOf(0.4));
        const double ringing = rmsOf(open, framesOf(0.25), framesOf(0.35));
        EXPECT_GT(dbOf(ringing), -50.0);
        EXPECT_LT(dbOf(rmsOf(cut, framesOf(0.25), framesOf(0.35))), dbOf(ringing) - 20.0);
    }
}

// A General MIDI file as a sequencer writes one - a GM System On, program changes, four parts and
// drums - rendered through the built plug-in by the command-line host. Each part first plays
// alone in a bar of its own, so that its notes can be told apart; in the last bar all play
// together at velocity 90, and the main pair keeps its peaks below -3 dBFS.
TEST(GmSoundSetFile, AGeneralMidiFilePlaysEveryPartBelowMinus3Dbfs) {
    tTempFolder temp;
    ASSERT_TRUE(linkSoundSet(ONDRIX_SOUNDSET_DIR, temp.file("app/Kestrova/Ondrix")));
    constexpr int quarter = 480;
    constexpr double secondsPerTick = 0.25 / quarter; // 240 beats per minute
    const struct {
        int ch, program;
        std::vector<int> keys;  // played alone, a quarter each with a quarter's rest
        std::vector<int> chord; // held in the last bar
    } parts[] = {
        {0, 0, {60, 67}, {60, 64, 67}},     // Acoustic Grand Piano
        {1, 33, {36, 43}, {36}},            // Electric Bass (finger)
        {2, 48, {72, 79}, {72, 79}},        // String Ensemble 1
        {3, 56, {67, 74}, {76}},            // Trumpet
        {9, 0, {36, 38, 42}, {36, 42, 49}}, // the standard kit: kick, snare, hat; crash
    };
    struct tNote {
        int ch, key;
        uint32_t tick;
    };
    std::vector<std::pair<uint32_t, Bytes>> events;
    const auto at = [&](uint32_t tick, Bytes bytes) { events.emplace_back(tick, std::move(bytes)); };
    std::vector<tNote> alone;
    uint32_t tick = 2 * quarter;
    for (const auto& part : parts) {
        at(quarter, {static_cast<uint8_t>(0xC0 | part.ch), static_cast<uint8_t>(part.program)});
        for (const int key : part.keys) {
            at(tick, {static_cast<uint8_t>(0x90 | part.ch), static_cast<uint8_t>(key), 90});
            at(tick + quarter, {static_cast<uint8_t>(0x80 | part.ch), static_cast<uint8_t>(key), 0});
            alone.push_back({part.ch, key, tick});
            tick += 2 * quarter;
        }
        tick += 2 * quarter; // the releases end before the next part
    }
    for (const auto& part : parts)
        for (const int key : part.chord) {
            at(tick, {static_cast<uint8_t>(0x90 | part.ch), static_cast<uint8_t>(key), 90});
            at(tick + 4 * quarter, {static_cast<uint8_t>(0x80 | part.ch), static_cast<uint8_t>(key), 0});
        }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    tSmfTrack song;
    song.meta(0, 0x51, {0x03, 0xD0, 0x90}); // 250,000 microseconds a quarter
    song.sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
    uint32_t last = 0;
    for (const auto& [when, bytes] : events) {
        song.message(when - last, bytes[0], Bytes(bytes.begin() + 1, bytes.end()));
        last = when;
    }
    saveSmf(temp.file("song.mid"), header(0, 1, quarter) + song.chunk());

    const tProcessRun run = runProcess({ONDRIX_HOST_PATH, "--quiet", "--midi", "song.mid", "--tail", "1",
                                        "--out", "take", ondrixPluginPath()},
                                       temp.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const tWavFile take = readWavFile(temp.file("take-out1-2.wav"));
    ASSERT_EQ(take.channels, 2);
    const auto frame = [&](double seconds) { return static_cast<size_t>(std::lround(seconds * take.rate)); };
    for (int side = 0; side < 2; ++side) {
        const std::vector<float> out = take.channel(side);
        for (const tNote& note : alone) {
            const double t = note.tick * secondsPerTick;
            EXPECT_GT(peakOf(out, frame(t + 0.005), frame(t + 0.1)), 1e-3)
                << "channel " << note.ch + 1 << " key " << note.key << " at " << t << " s";
        }
        EXPECT_TRUE(allFinite(out));
        EXPECT_LT(peakOf(out, 0, out.size()), std::pow(10.0, -3.0 / 20.0)) << (side ? "right" : "left");
    }
}

} // namespace
