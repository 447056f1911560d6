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
#include <array>
#include <cmath>
#include <string>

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

    // A program change, then a note on key at velocity for `seconds` and `tail` seconds of its
    // release (the rest is cut off by the next program change); the left side of the main pair
    // from the note on.
    std::vector<float> play(int ch, int program, int key, int velocity, double seconds, int64_t settle = 4096,
                            double tail = 0.0) {
        const int64_t start = harness.position();
        harness.midi(start, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(program), 0);
        harness.midi(start + settle, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key),
                     static_cast<uint8_t>(velocity));
        harness.midi(start + settle + framesOf(seconds), static_cast<uint8_t>(0x80 | ch),
                     static_cast<uint8_t>(key), 0);
        const tRenderOutput out = harness.render(settle + framesOf(seconds + tail));
        return slice(out.left(), static_cast<size_t>(settle), out.left().size());
    }

    tRenderHarness harness{{.sampleRate = kRate, .soundSetFolder = ONDRIX_SOUNDSET_DIR}};
};

// Programs whose instrument has no definite pitch: the sound effects.
bool unpitched(int program) {
    return program >= 119; // reverse cymbal, fret noise, breath, seashore, bird, telephone, helicopter,
                           // applause, gunshot
}

// Semitones over its key that a program sounds: a natural harmonic two octaves over the string
// the key names, the agogo's bell an octave up, the taiko and the melodic tom below the key.
int registerOf(int program) {
    switch (program) {
    case 31:
        return 24;
    case 113:
        return 12;
    case 116:
        return -20;
    case 117:
        return -6;
    default:
        return 0;
    }
}

TEST_F(GmSoundSet, EveryProgramSoundsAcrossTheKeyboardAndPlaysA4At440Hz) {
    onlyChannelOn(kMelodyChan);
    const double headroom = std::pow(10.0, kGmSongHeadroomDb / 20.0);
    for (int program = 0; program < 128; ++program) {
        SCOPED_TRACE(testing::Message() << "program " << program << " " << kGmProgramNames[program]);
        for (const int key : {36, 60, 84, 100}) {
            const std::vector<float> note = play(kMelodyChan, program, key, 100, 0.15, 256);
            EXPECT_TRUE(allFinite(note)) << "key " << key;
            EXPECT_GT(peakOf(note, framesOf(0.005), framesOf(0.15)), 1e-3 * headroom) << "key " << key;
        }
        EXPECT_STREQ(harness.engine().getChanName(kMelodyChan), kGmProgramNames[program]);
        if (unpitched(program)) continue;
        // The pitch is read with the vibrato taken away, once the filter's envelope has settled;
        // a woodblock has stopped by then and is read while it sounds. A program an octave or two
        // off its key sounds A4's pitch there.
        const int lfoLevel = harness.paramIndex(kMelodyChan, "LFO.Level");
        harness.at(harness.position() + 1, [lfoLevel](Ondrix& o) { o.setParam(lfoLevel, 0.0f); });
        const std::vector<float> a4 = play(kMelodyChan, program, 69, 100, 0.7, 256);
        const bool brief = program == 115;
        const double a = 440.0 * std::pow(2.0, registerOf(program) / 12.0);
        const double hz = dftPeakHz(slice(a4, framesOf(brief ? 0.01 : 0.3), framesOf(brief ? 0.2 : 0.7)),
                                    kRate, a * 400.0 / 440.0, a * 480.0 / 440.0);
        EXPECT_NEAR(centsBetween(hz, a), 0.0, 1.0);
    }
}

// How the programs are judged. Held tones and pads by their loudness over the first second, the
// pads a little louder; struck and plucked strings by their loudness too, with room below it,
// since a pluck's first second holds less than a held note; the percussion and the sound effects
// by their peak and by how long they ring.
enum tKind { held, pad, plucked, percussive };

tKind kindOf(int program) {
    if (program >= 88 && program <= 95) return pad;
    if (program == 109 || program == 110 || program == 111) return held;
    if ((program >= 8 && program <= 15) || program == 28 || program == 45 || program == 47 || program == 55 ||
        program == 96 || program == 98 || program == 102 || program == 105 || program == 106 ||
        program >= 108)
        return percussive;
    if (program <= 7 || (program >= 24 && program <= 39) || program == 46 || program == 104 || program == 107)
        return plucked;
    return held;
}

// What one note of a program sounds like: note 60 at velocity 100 held, and at velocity 127 with
// channel volume and expression at full.
struct tProgramSound {
    double rms = 0.0, peak = 0.0;      // dB over the first second
    double at05 = 0.0, at2 = 0.0;      // dB of the 100-ms frames at 0.5 s and 2 s
    double centroid = 0.0;             // Hz, of the magnitude spectrum of the first second
    double weight = 0.0;               // Hz, the centroid of the power spectrum of the first second
    double lowest = 0.0;               // Hz of the lowest partial within 12 dB of the strongest
    double swell = 0.0;                // dB the first 20 ms lie under the loudest 10 ms of the first 0.5 s
    double rise = 0.0;                 // seconds until the 10-ms level comes within 3 dB of that loudest
    double fall = 0.0;                 // dB the 10 ms at 0.4 s lie under the loudest of the first 50 ms
    double length = 0.0;               // seconds until the 10-ms level stays 40 dB under its loudest
    double release = 0.0;              // seconds from the key's release to 40 dB under the level there
    double loudPeak = 0.0;             // dB at velocity 127, CC7 and CC11 127
    std::array<double, 8> harmonics{}; // power of harmonics 1 .. 8 over the first second, the largest 1
};

// Where the ear puts a note's register: the lowest partial that comes within 12 dB of the
// strongest one, over the first second. An organ's 16' or a bass under a lead sets it an octave
// down, a harmonic two octaves up.
double lowestStrongPartialHz(const std::vector<float>& signal, const tPowerSpectrum& spectrum) {
    const auto from = static_cast<size_t>(std::ceil(20.0 / spectrum.binHz));
    const double strongest =
        *std::max_element(spectrum.bins.begin() + static_cast<long>(from), spectrum.bins.end());
    size_t k = from;
    while (spectrum.bins[k] < strongest / 16.0)
        ++k;
    return dftPeakHz(signal, kRate, (static_cast<double>(k) - 2.0) * spectrum.binHz,
                     1.06 * static_cast<double>(k + 2) * spectrum.binHz);
}

double centroidOfPower(const tPowerSpectrum& spectrum) {
    double weighted = 0.0, total = 0.0;
    for (size_t k = 0; k < spectrum.bins.size(); ++k) {
        weighted += spectrum.bins[k] * static_cast<double>(k) * spectrum.binHz;
        total += spectrum.bins[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// Seconds from frame `from` on until the 10-ms frames before `to` stay `drop` dB under
// `reference` (in dB).
double secondsUntilBelow(const std::vector<double>& frames, size_t from, size_t to, double reference,
                         double drop) {
    size_t last = from;
    for (size_t k = from; k < to; ++k)
        if (dbOf(frames[k]) > reference - drop) last = k + 1;
    return static_cast<double>(last - from) * 0.01;
}

double correlation(const std::array<double, 8>& a, const std::array<double, 8>& b) {
    double ma = 0.0, mb = 0.0;
    for (size_t i = 0; i < 8; ++i) {
        ma += a[i] / 8.0;
        mb += b[i] / 8.0;
    }
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < 8; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 1.0;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The balance of the families, how held and struck notes develop, how long the percussion rings,
// the headroom of every program and how many programs sound alike, over all 128 programs.
TEST_F(GmSoundSet, FamiliesAreBalancedPercussionStopsAndProgramsDiffer) {
    // Blown, bowed and electric tones hold their level while the key is held, and so does a guitar
    // distorted through a loud amplifier; struck and plucked ones die away.
    enum tShape { decays, sustains, either };
    const struct {
        int first, last;
        tShape shape;
    } shapes[] = {
        {0, 15, decays},    {16, 23, sustains}, {24, 29, decays},   {30, 30, sustains}, {31, 39, decays},
        {40, 44, sustains}, {45, 46, decays},   {47, 55, either},   {56, 79, sustains}, {80, 87, either},
        {88, 95, sustains}, {96, 103, either},  {104, 108, decays}, {109, 127, either},
    };
    onlyChannelOn(kMelodyChan);
    std::vector<tProgramSound> sounds(128);
    const double f0 = 261.6255653005986;
    for (int program = 0; program < 128; ++program) {
        SCOPED_TRACE(testing::Message() << "program " << program << " " << kGmProgramNames[program]);
        tProgramSound& s = sounds[static_cast<size_t>(program)];
        // The timpani rings longest; calliope and chiff are heard after their release.
        const double hold = program == 47 ? 4.2 : 2.05, tail = program == 82 || program == 83 ? 1.2 : 0.0;
        const std::vector<float> note = play(kMelodyChan, program, 60, 100, hold, 4096, tail);
        const std::vector<float> first = slice(note, 0, static_cast<size_t>(framesOf(1.0)));
        s.rms = dbOf(rmsOf(note, 0, framesOf(1.0)));
        s.peak = dbOf(peakOf(first, 0, first.size()));
        const std::vector<double> tenths = rmsFrames(note, kRate, 0.1);
        s.at05 = dbOf(tenths[5]);
        s.at2 = dbOf(tenths[19]);
        const std::vector<double> frames = rmsFrames(note, kRate, 0.01);
        const auto heldFrames = static_cast<size_t>(std::lround(hold / 0.01));
        const double loudest = dbOf(*std::max_element(frames.begin(), frames.begin() + heldFrames));
        s.length = secondsUntilBelow(frames, 0, heldFrames, loudest, 40.0);
        s.release = secondsUntilBelow(frames, heldFrames, frames.size(), dbOf(frames[heldFrames - 1]), 40.0);
        const double opening = dbOf(*std::max_element(frames.begin(), frames.begin() + 50));
        s.swell = opening - dbOf(rmsOf(note, 0, framesOf(0.02)));
        size_t risen = 0;
        while (risen < 50 && dbOf(frames[risen]) < opening - 3.0)
            ++risen;
        s.rise = 0.01 * static_cast<double>(risen);
        s.fall = dbOf(*std::max_element(frames.begin(), frames.begin() + 5)) - dbOf(frames[40]);
        const tPowerSpectrum spectrum = powerSpectrum(first, kRate);
        s.centroid = centroidOfMagnitudes(spectrum);
        s.weight = centroidOfPower(spectrum);
        s.lowest = lowestStrongPartialHz(first, spectrum);
        double top = 0.0;
        for (size_t h = 0; h < 8; ++h) {
            const double centre = static_cast<double>(h + 1) * f0;
            s.harmonics[h] = spectrum.band(centre - 0.3 * f0, centre + 0.3 * f0);
            top = std::max(top, s.harmonics[h]);
        }
        for (double& power : s.harmonics)
            power /= std::max(top, 1e-30);

        const int64_t start = harness.position();
        harness.midi(start, static_cast<uint8_t>(0xB0 | kMelodyChan), 7, 127);
        harness.midi(start, static_cast<uint8_t>(0xB0 | kMelodyChan), 11, 127);
        const std::vector<float> loud = play(kMelodyChan, program, 60, 127, 0.8);
        s.loudPeak = dbOf(peakOf(loud, 0, loud.size()));
        harness.midi(harness.position(), static_cast<uint8_t>(0xB0 | kMelodyChan), 7, 100);
        EXPECT_LE(s.loudPeak, -6.0) << "at velocity 127, channel volume and expression 127";

        for (const auto& family : shapes)
            if (program >= family.first && program <= family.last) {
                if (family.shape == decays) {
                    EXPECT_LE(s.at2, loudest - 12.0) << "does not decay";
                } else if (family.shape == sustains) {
                    EXPECT_NEAR(s.at2, s.at05, 3.0) << "does not hold";
                }
            }
        if (kindOf(program) == held || kindOf(program) == pad) {
            EXPECT_LE(s.peak - s.rms, 18.0) << "crest of a held tone";
        }
    }

    // The held tones' families within 3 dB of each other and every held tone near them, the pads
    // at or up to 3 dB over them, plucked notes near or a little under them; the percussion peaks
    // no more than 3 dB over the held tones.
    std::vector<double> heldRms, heldPeaks, padRms;
    std::vector<double> familyRms[16];
    for (int program = 0; program < 128; ++program) {
        const tProgramSound& s = sounds[static_cast<size_t>(program)];
        if (kindOf(program) == held) {
            heldRms.push_back(s.rms);
            heldPeaks.push_back(s.peak);
            familyRms[program / 8].push_back(s.rms);
        }
        if (kindOf(program) == pad) padRms.push_back(s.rms);
    }
    const double level = medianOf(heldRms), heldPeak = medianOf(heldPeaks);
    // Alone, less the room every program leaves for songs.
    EXPECT_GT(level, -32.0 + kGmSongHeadroomDb);
    EXPECT_LT(level, -22.0 + kGmSongHeadroomDb);
    double quietest = 0.0, loudest = -200.0;
    for (const std::vector<double>& family : familyRms)
        if (!family.empty()) {
            quietest = std::min(quietest, medianOf(family));
            loudest = std::max(loudest, medianOf(family));
        }
    EXPECT_LE(loudest - quietest, 3.0) << "the held families' levels";
    EXPECT_GE(medianOf(padRms), level);
    EXPECT_LE(medianOf(padRms), level + 3.0);
    for (int program = 0; program < 128; ++program) {
        SCOPED_TRACE(testing::Message() << "program " << program << " " << kGmProgramNames[program]);
        const tProgramSound& s = sounds[static_cast<size_t>(program)];
        switch (kindOf(program)) {
        case held:
            EXPECT_NEAR(s.rms, level, 3.0);
            break;
        case pad:
            EXPECT_NEAR(s.rms, level + 1.5, 3.0);
            break;
        case plucked:
            EXPECT_NEAR(s.rms, level - 1.5, 4.5);
            break;
        case percussive:
            EXPECT_LE(s.peak, heldPeak + 3.0) << "held tones peak at " << heldPeak;
            EXPECT_GE(s.peak, heldPeak - 9.0) << "held tones peak at " << heldPeak;
            break;
        }
    }

    // Each struck instrument rings about as long as the real one, with the key held.
    const struct {
        int program;
        double seconds;
    } lengths[] = {
        {8, 1.35},  {9, 1.45},  {10, 1.2},  {47, 4.0},  {108, 2.0},  {112, 1.1},
        {113, 0.8}, {114, 2.0}, {115, 0.3}, {116, 0.6}, {117, 0.45}, {118, 0.4},
    };
    for (const auto& l : lengths)
        EXPECT_LT(sounds[static_cast<size_t>(l.program)].length, l.seconds) << kGmProgramNames[l.program];

    // How notes start and end where the instrument is known. Blown pipes swell over their first
    // tenth of a second; a breath is a breath; the synth basses' level falls as their filter closes;
    // calliope and chiff die away after the key as their pipes do.
    enum tMeasure { swell, rise, fall, length, release };
    const struct {
        int program;
        tMeasure measure;
        double lowest, highest; // dB or seconds
    } startsAndEnds[] = {
        {72, swell, 10.0, 25.0}, {72, rise, 0.06, 0.2},     {74, swell, 10.0, 25.0},  {74, rise, 0.06, 0.2},
        {78, swell, 10.0, 25.0}, {78, rise, 0.06, 0.2},     {121, length, 0.2, 0.45}, {38, fall, 12.0, 18.0},
        {39, fall, 4.0, 9.0},    {82, release, 0.55, 0.95}, {83, release, 0.14, 0.3},
    };
    for (const auto& e : startsAndEnds) {
        const tProgramSound& s = sounds[static_cast<size_t>(e.program)];
        const double value = e.measure == swell    ? s.swell
                             : e.measure == rise   ? s.rise
                             : e.measure == fall   ? s.fall
                             : e.measure == length ? s.length
                                                   : s.release;
        const char* const names[] = {"swell (dB)", "rise (s)", "fall over 0.4 s (dB)", "length (s)",
                                     "release (s)"};
        EXPECT_GE(value, e.lowest) << kGmProgramNames[e.program] << " " << names[e.measure];
        EXPECT_LE(value, e.highest) << kGmProgramNames[e.program] << " " << names[e.measure];
    }

    // Brightness where the instrument's spectrum is known: the reeds' formants keep them mellow, a
    // principal chorus is bright, the voice lead dark, plucked steel brighter than nylon.
    const struct {
        int program;
        double lowest, highest;
    } brightness[] = {
        {19, 1600.0, 4000.0}, {24, 1000.0, 3000.0}, {25, 1300.0, 4000.0}, {68, 2000.0, 4500.0},
        {69, 1800.0, 4500.0}, {70, 1500.0, 4500.0}, {71, 1500.0, 4000.0}, {85, 300.0, 1000.0},
    };
    for (const auto& b : brightness) {
        const double hz = sounds[static_cast<size_t>(b.program)].centroid;
        EXPECT_GE(hz, b.lowest) << kGmProgramNames[b.program];
        EXPECT_LE(hz, b.highest) << kGmProgramNames[b.program];
    }

    // Where a sound's weight lies, for instruments the set once put in another register: the
    // lowest strong partial of key 60 (an organ's 16', a harmonic two octaves over the string, an
    // agogo's high bell, the low head of a big drum) and the centroid of its power. 0 Hz: no pitch.
    const struct {
        int program;
        double lowestHz, weightFrom, weightTo;
    } registers[] = {
        {16, f0 / 2.0, 200.0, 350.0},
        {17, f0 / 2.0, 170.0, 300.0},
        {31, 4.0 * f0, 900.0, 1500.0},
        {87, f0, 300.0, 900.0},
        {113, 2.0 * f0, 450.0, 900.0},
        {116, f0 * std::pow(2.0, -20.0 / 12.0), 70.0, 130.0},
        {117, f0 / std::sqrt(2.0), 150.0, 300.0},
        {77, f0, 250.0, 400.0},
        {109, f0, 800.0, 1400.0},
        {111, f0, 1000.0, 1700.0},
        {127, 0.0, 500.0, 1100.0},
    };
    for (const auto& r : registers) {
        const tProgramSound& s = sounds[static_cast<size_t>(r.program)];
        if (r.lowestHz > 0.0) {
            EXPECT_NEAR(centsBetween(s.lowest, r.lowestHz), 0.0, 50.0)
                << kGmProgramNames[r.program] << ": lowest strong partial at " << s.lowest << " Hz";
        }
        EXPECT_GE(s.weight, r.weightFrom) << kGmProgramNames[r.program];
        EXPECT_LE(s.weight, r.weightTo) << kGmProgramNames[r.program];
    }

    // Programs alike: the same profile of harmonics 1 .. 8 as an earlier program and a spectral
    // centroid within 10 % of it.
    int alike = 0;
    std::string pairs;
    for (int program = 1; program < 128; ++program)
        for (int earlier = 0; earlier < program; ++earlier) {
            const tProgramSound& a = sounds[static_cast<size_t>(program)];
            const tProgramSound& b = sounds[static_cast<size_t>(earlier)];
            if (correlation(a.harmonics, b.harmonics) > 0.995 &&
                std::fabs(a.centroid - b.centroid) <= 0.1 * b.centroid) {
                pairs += " " + std::to_string(program) + "~" + std::to_string(earlier);
                ++alike;
                break;
            }
        }
    EXPECT_LE(alike, 40) << pairs;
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

// Soft playing is soft. Against velocity 127 a note falls at every step down the velocities, to
// within 6 dB of the -24 dB that sampled sets give velocity 32 (and of the -12 dB on their curve at
// 64), and velocity 8 lies far under velocity 127 (sampled sets: -48 dB), in one program of every
// family and on keys of the kits; the percussive family, the sound effects and the drums may fall
// a little less.
TEST_F(GmSoundSet, SoftNotesFallWithVelocityInEveryFamilyAndKit) {
    constexpr int velocities[] = {8, 16, 32, 64, 100, 127};
    const struct {
        int program; // -1: a key of a kit
        int key;
        double v8Under = 30.0; // dB velocity 8 lies under velocity 127 at least
        int kit = 0;
    } cases[] = {
        {0, 60},        {11, 60},       {19, 60},          {24, 60},          {33, 48},
        {38, 48},       {40, 60},       {48, 60},          {56, 60},          {62, 60},
        {65, 60},       {73, 72},       {81, 60},          {89, 60},          {95, 60},
        {99, 60},       {104, 60},      {114, 60, 28.0},   {122, 60, 22.0},   {-1, 36, 28.0},
        {-1, 38, 28.0}, {-1, 42, 28.0}, {-1, 46, 28.0},    {-1, 49, 28.0},    {-1, 56, 28.0},
        {-1, 62, 28.0}, {-1, 75, 28.0}, {-1, 38, 28.0, 3}, {-1, 51, 28.0, 4},
    };
    for (const auto& c : cases) {
        const bool kit = c.program < 0;
        SCOPED_TRACE(testing::Message()
                     << (kit ? kGmKitNames[c.kit] : kGmProgramNames[c.program]) << " key " << c.key);
        const int ch = kit ? kDrumChan : kMelodyChan;
        onlyChannelOn(ch);
        std::vector<double> levels;
        for (const int velocity : velocities) {
            const std::vector<float> note = play(ch, kit ? 8 * c.kit : c.program, c.key, velocity, 0.4);
            levels.push_back(dbOf(rmsOf(note, 0, framesOf(0.4))));
        }
        std::vector<double> under(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            under[i] = levels[i] - levels.back();
        for (size_t i = 0; i + 1 < levels.size(); ++i)
            EXPECT_LT(under[i], under[i + 1] - 0.1) << "velocity " << velocities[i];
        EXPECT_LE(under[0], -c.v8Under) << "velocity 8";
        EXPECT_GE(under[0], -54.0) << "velocity 8";
        EXPECT_NEAR(under[2], -24.0, 6.0) << "velocity 32";
        EXPECT_NEAR(under[3], -12.0, 6.0) << "velocity 64";
    }
}

// Pianos, guitars, the harp, sitar and koto ring as their strings do, dry at velocity 90 with the
// key held: to 40 dB under their loudest in six seconds or more on key 36, four or more on key 60,
// two to four on key 84. A low note held by the sustain pedal rings on as long.
TEST_F(GmSoundSet, StruckAndPluckedStringsRingLongestOnLowKeys) {
    onlyChannelOn(kMelodyChan);
    const auto ringOf = [](const std::vector<float>& note, double seconds) {
        const std::vector<double> frames = rmsFrames(note, kRate, 0.01);
        const auto heldFrames = static_cast<size_t>(std::lround(seconds / 0.01));
        const double loudest = dbOf(*std::max_element(frames.begin(), frames.begin() + heldFrames));
        return secondsUntilBelow(frames, 0, heldFrames, loudest, 40.0);
    };
    for (const int program : {0, 1, 2, 3, 24, 25, 26, 27, 46, 104, 107}) {
        SCOPED_TRACE(testing::Message() << "program " << program << " " << kGmProgramNames[program]);
        EXPECT_GE(ringOf(play(kMelodyChan, program, 36, 90, 6.5), 6.5), 6.0) << "key 36";
        EXPECT_GE(ringOf(play(kMelodyChan, program, 60, 90, 4.5), 4.5), 4.0) << "key 60";
        const double high = ringOf(play(kMelodyChan, program, 84, 90, 4.5), 4.5);
        EXPECT_GE(high, 2.0) << "key 84";
        EXPECT_LE(high, 4.0) << "key 84";

        harness.midi(harness.position() + 1, static_cast<uint8_t>(0xB0 | kMelodyChan), 64, 127);
        const std::vector<float> pedalled = play(kMelodyChan, program, 36, 90, 0.2, 4096, 6.3);
        harness.midi(harness.position(), static_cast<uint8_t>(0xB0 | kMelodyChan), 64, 0);
        EXPECT_GE(ringOf(pedalled, 6.5), 6.0) << "key 36 under the pedal";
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
    return centroidOfPower(powerSpectrum(signal, kRate));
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
