// Levels and lengths of the General MIDI factory set as the build wrote it: room on the main pair
// for a dense General MIDI song, every kit key from 27 to 87 sounding with headroom of its own,
// and drums that stop when their instruments do; and the songs of the listening page.
#include "instrument/state/paramSpace.h"
#include "tests/support/InProcessHost.h"
#include "tests/support/audioProbe.h"
#include "tests/support/processRun.h"
#include "tests/support/renderHarness.h"
#include "tests/support/signalAnalysis.h"
#include "tests/support/smfWriter.h"
#include "tools/host/MidiFileReader.h"
#include "tools/soundset/gmSoundSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr double kRate = 32000.0;
constexpr int kDrumChan = 9;

double dbOf(double level) {
    return 20.0 * std::log10(std::max(level, 1e-12));
}

double rmsOf(const std::vector<float>& x, size_t from, size_t to) {
    double sum = 0.0;
    to = std::min(to, x.size());
    for (size_t k = from; k < to; ++k)
        sum += static_cast<double>(x[k]) * x[k];
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(1, to - from)));
}

// The seconds from the onset until the 10-ms level has fallen 40 dB under its loudest for good.
double lengthOf(const std::vector<float>& signal, double rate) {
    const std::vector<double> frames = rmsFrames(signal, rate, 0.01);
    if (frames.empty()) return 0.0;
    const double loudest = *std::max_element(frames.begin(), frames.end());
    size_t first = 0, last = 0;
    while (first < frames.size() && frames[first] < loudest * 0.01)
        ++first;
    for (size_t k = 0; k < frames.size(); ++k)
        if (frames[k] >= loudest * 0.01) last = k;
    return 0.01 * static_cast<double>(last + 1 - first);
}

// The longest an instrument of the General MIDI percussion map rings, to 40 dB under its peak,
// as a player of it hears it.
double naturalLength(int key) {
    static const std::map<int, double> longest = {
        {27, 0.2},  {28, 0.15}, {29, 0.3},  {30, 0.35}, // high Q, slap, scratch push and pull
        {31, 0.1},  {32, 0.08}, {33, 0.08}, {34, 1.0},  // sticks, square click, metronome
        {35, 0.45}, {36, 0.45}, {37, 0.15}, {38, 0.45}, // kicks, side stick, snare
        {39, 0.3},  {40, 0.45}, {41, 0.8},  {43, 0.75}, // clap, snare, floor toms
        {45, 0.7},  {47, 0.65}, {48, 0.6},  {50, 0.55}, // toms
        {42, 0.2},  {44, 0.25}, {46, 1.0},              // hi-hats
        {49, 3.0},  {57, 3.0},  {51, 2.8},  {59, 2.8},  // crashes, rides
        {52, 2.2},  {53, 2.4},  {55, 1.6},              // chinese, ride bell, splash
        {54, 0.35}, {56, 0.5},  {58, 1.0},              // tambourine, cowbell, vibraslap
        {60, 0.25}, {61, 0.3},  {62, 0.16}, {63, 0.45}, // bongos, congas
        {64, 0.5},  {65, 0.45}, {66, 0.5},  {67, 0.5},  // conga, timbales, agogo
        {68, 0.55}, {69, 0.3},  {70, 0.2},  {71, 0.25}, // agogo, cabasa, maracas, whistle
        {72, 0.65}, {73, 0.2},  {74, 0.5},  {75, 0.25}, // whistle, guiros, claves
        {76, 0.22}, {77, 0.22}, {78, 0.25}, {79, 0.45}, // wood blocks, cuicas
        {80, 0.3},  {81, 3.0},  {82, 0.25}, {83, 0.8},  // triangles, shaker, jingle bell
        {84, 2.5},  {85, 0.15}, {86, 0.4},  {87, 1.3},  // bell tree, castanets, surdos
    };
    return longest.at(key);
}

// Where a kit puts an instrument of its own, that instrument's time.
double naturalLength(int kit, int key) {
    const bool kick = key == 35 || key == 36, snare = key == 38 || key == 40;
    const bool tom = key == 41 || key == 43 || key == 45 || key == 47 || key == 48 || key == 50;
    switch (kit) {
    case 1: // room
    case 2: // power
        if (kick || snare) return 0.65;
        break;
    case 3: // electronic: the long boom of its kick, its swept toms
        if (kick) return 1.05;
        if (tom) return 0.85;
        if (key == 46) return 0.9;
        break;
    case 4: // jazz
    case 5: // brush
        if (kick) return 0.5;
        if (kit == 5 && key == 39) return 1.3; // the swirl
        break;
    case 6: // orchestra: concert drums, timpani, and hi-hats and a ride below the bass drum
        if (kick) return 2.0;
        if (snare) return 0.5;
        if (tom) return 4.0;
        if (key >= 27 && key <= 30)
            return naturalLength(key == 27 ? 42 : key == 28 ? 44 : key == 29 ? 46 : 51);
        break;
    case 7: // effects
        if (key == 39) return 0.5;
        if (key == 52) return 0.4;
        if (key == 55) return 1.9;
        if (key == 58) return 3.0;
        break;
    default:
        break;
    }
    return naturalLength(key);
}

class GmKits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.built()) << harness.error();
        harness.setGlobal("SFX.Chorus.On/off", 0.0f);
        harness.setGlobal("SFX.Reverb.On/off", 0.0f);
        for (int ch = 0; ch < 16; ++ch)
            harness.set(ch, "Chan.On/off", ch == kDrumChan ? 1.0f : 0.0f);
        harness.leadIn();
    }

    tRenderHarness harness{{.sampleRate = kRate, .soundSetFolder = ONDRIX_SOUNDSET_DIR}};
};

// Every kit plays every key of the extended percussion map at full velocity, channel volume and
// expression: each key sounds, peaks at -6 dBFS or below on its own and stops within its
// instrument's natural time. A key whose slot a kit keeps as the standard kit has it is heard once.
TEST_F(GmKits, EveryKitKeyFrom27To87SoundsWithHeadroomAndStopsInItsTime) {
    const auto slotValues = [this](int key) {
        std::vector<float> values;
        for (int field = 0; field < prm::drumSlotSize; ++field)
            values.push_back(harness.engine().getParam(
                prm::chanIndex(kDrumChan, prm::modeFirst + prm::drumSlotSize * (key - 24) + field)));
        return values;
    };
    std::map<int, std::vector<float>> standard;
    for (int kit = 0; kit < 8; ++kit) {
        SCOPED_TRACE(kGmKitNames[kit]);
        const int64_t start = harness.position();
        harness.midi(start, 0xC0 | kDrumChan, static_cast<uint8_t>(8 * kit), 0);
        harness.midi(start, 0xB0 | kDrumChan, 7, 127);
        harness.midi(start, 0xB0 | kDrumChan, 11, 127);
        harness.render(4096);
        for (int key = kGmFirstDrumKey; key <= kGmLastDrumKey; ++key) {
            const std::vector<float> slot = slotValues(key);
            if (kit == 0)
                standard[key] = slot;
            else if (slot == standard[key])
                continue;
            const double natural = naturalLength(kit, key);
            const int64_t at = harness.position();
            harness.midi(at, 0x90 | kDrumChan, static_cast<uint8_t>(key), 127);
            harness.midi(at + 64, 0x80 | kDrumChan, static_cast<uint8_t>(key), 0);
            const tRenderOutput hit = harness.render(static_cast<int64_t>((1.1 * natural + 0.1) * kRate));
            const double peak = std::max(peakOf(hit.left(), 0, hit.left().size()),
                                         peakOf(hit.right(), 0, hit.right().size()));
            std::vector<float> both(hit.left().size());
            for (size_t k = 0; k < both.size(); ++k)
                both[k] = 0.5f * (hit.left()[k] + hit.right()[k]);
            const double length = lengthOf(both, kRate);
            EXPECT_GT(dbOf(peak), -40.0) << "key " << key;
            EXPECT_LE(dbOf(peak), -6.0) << "key " << key;
            EXPECT_LE(length, 1.1 * natural) << "key " << key;
        }
    }
}

// The power spectrum of a hit from its onset on, the onset at the middle of the analysis window
// (silence before it), so that the window weighs the attack and the body fully and only the tail
// less; a window that rose from the onset would hide them.
tPowerSpectrum hitSpectrum(const std::vector<float>& hit) {
    std::vector<float> centred(2 * hit.size(), 0.0f);
    std::copy(hit.begin(), hit.end(), centred.begin() + static_cast<std::ptrdiff_t>(hit.size()));
    return powerSpectrum(centred, kRate);
}

// Every kit's parts against its own snare (key 38), as a drummer's kit sounds: the crashes under
// the snare and the rides and the open hat further under it, their metal as bright as a cymbal's
// (a centroid of 3 to 6 kHz, where plain filtered noise sits far higher); the snares a drum with
// a body (most of their power under 1 kHz, the power's centroid at 2 kHz or under, where a burst
// of noise sits higher) and the wires' snap on top; the hand percussion that carries a groove
// near the snare. Each key at velocity 127, where every slot plays at its full gain whatever its
// velocity amount; the level is the loudest 100 ms of both sides' mean.
TEST_F(GmKits, EveryKitSitsItsPartsAroundItsSnare) {
    enum tRole { snare, crash, ride, hand };
    const std::map<int, tRole> roles = {
        {38, snare}, {40, snare}, {49, crash}, {52, crash}, {55, crash}, {57, crash}, {46, ride}, {51, ride},
        {59, ride},  {54, hand},  {56, hand},  {70, hand},  {75, hand},  {76, hand},  {77, hand},
    };
    for (int kit = 0; kit < 8; ++kit) {
        SCOPED_TRACE(kGmKitNames[kit]);
        std::map<int, tRole> keys = roles;
        if (kit == 6) { // the orchestra's own open hat and ride below the bass drum
            keys[29] = ride;
            keys[30] = ride;
        }
        if (kit == 7) { // the effects kit's scratch and glass stand where two cymbals are
            keys.erase(52);
            keys.erase(55);
        }
        const int64_t start = harness.position();
        harness.midi(start, 0xC0 | kDrumChan, static_cast<uint8_t>(8 * kit), 0);
        harness.midi(start, 0xB0 | kDrumChan, 7, 127);
        harness.midi(start, 0xB0 | kDrumChan, 11, 127);
        harness.render(4096);
        std::map<int, double> level;
        for (const auto& [key, role] : keys) {
            const int64_t at = harness.position();
            harness.midi(at, 0x90 | kDrumChan, static_cast<uint8_t>(key), 127);
            harness.midi(at + 64, 0x80 | kDrumChan, static_cast<uint8_t>(key), 0);
            const tRenderOutput hit = harness.render(static_cast<int64_t>(kRate));
            std::vector<float> both(hit.left().size());
            for (size_t k = 0; k < both.size(); ++k)
                both[k] = 0.5f * (hit.left()[k] + hit.right()[k]);
            const std::vector<double> frames = rmsFrames(both, kRate, 0.1);
            level[key] = dbOf(*std::max_element(frames.begin(), frames.end()));
            const tPowerSpectrum spectrum = hitSpectrum(both);
            const double centroid = centroidOfMagnitudes(spectrum);
            if (role == crash || role == ride) {
                EXPECT_GE(centroid, 3000.0) << "key " << key;
                EXPECT_LE(centroid, 6000.0) << "key " << key;
            }
            if (role == snare) {
                const double all = spectrum.band(0.0, kRate / 2.0);
                EXPECT_GE(spectrum.band(0.0, 1000.0), 0.5 * all) << "the body of key " << key;
                EXPECT_GE(spectrum.band(3000.0, kRate / 2.0), 0.03 * all) << "the snap of key " << key;
                double weighted = 0.0;
                for (size_t k = 0; k < spectrum.bins.size(); ++k)
                    weighted += spectrum.bins[k] * static_cast<double>(k) * spectrum.binHz;
                EXPECT_LE(weighted / all, 2000.0) << "the power centroid of key " << key;
            }
        }
        // dB against the snare: the lowest and the highest each role may sit.
        const std::map<tRole, std::pair<double, double>> against = {
            {snare, {-3.0, 3.0}}, {crash, {-40.0, -3.0}}, {ride, {-40.0, -5.0}}, {hand, {-5.0, 4.0}}};
        for (const auto& [key, role] : keys) {
            EXPECT_GE(level[key] - level[38], against.at(role).first) << "key " << key;
            EXPECT_LE(level[key] - level[38], against.at(role).second) << "key " << key;
        }
    }
}

// The events of a song at absolute ticks, written in time order as one track after a tempo and a
// GM System On; events of one tick keep their order.
class tSong {
public:
    void add(uint32_t tick, Bytes bytes) { events.emplace_back(tick, std::move(bytes)); }
    void note(int ch, int key, int velocity, uint32_t from, uint32_t to) {
        add(from,
            {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
        add(to, {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(key), 0});
    }
    void control(uint32_t tick, int ch, int controller, int value) {
        add(tick,
            {static_cast<uint8_t>(0xB0 | ch), static_cast<uint8_t>(controller), static_cast<uint8_t>(value)});
    }
    void program(uint32_t tick, int ch, int program) {
        add(tick, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(program)});
    }
    Bytes file(uint16_t ticksPerQuarter, uint32_t microsPerQuarter) {
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        tSmfTrack track;
        track.meta(0, 0x51,
                   {static_cast<uint8_t>(microsPerQuarter >> 16), static_cast<uint8_t>(microsPerQuarter >> 8),
                    static_cast<uint8_t>(microsPerQuarter)});
        track.sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
        uint32_t last = 0;
        for (const auto& [tick, bytes] : events) {
            track.message(tick - last, bytes[0], Bytes(bytes.begin() + 1, bytes.end()));
            last = tick;
        }
        return header(0, 1, ticksPerQuarter) + track.chunk();
    }

private:
    std::vector<std::pair<uint32_t, Bytes>> events;
};

constexpr uint16_t kTicks = 480;      // a quarter
constexpr uint32_t kQuarter = 500000; // microseconds: 120 beats per minute
constexpr uint32_t kBar = 4 * kTicks;
constexpr int kBars = 8;

// The dense arrangement, as a General MIDI song builds up: 15 melody channels, panned from hard
// left to hard right, come in four at a time every two bars; each plays a three-note chord of a
// beat a bar, on a program of another family every bar (every family sounds), and in the last bar
// each chord holds on to the end: with the drums 48 voices at the densest. Channel
// 10 plays a kit groove with a fill. Velocities 70 to 127 (mean 100), volume 100, expression 127,
// the sends at their General MIDI defaults.
Bytes denseArrangement() {
    tSong song;
    const int velocities[6] = {70, 127, 100, 85, 115, 103};
    int next = 0;
    const auto velocity = [&] { return velocities[next++ % 6]; };
    const int roots[4] = {60, 57, 53, 55}; // C, A minor, F, G
    const int thirds[4] = {4, 3, 4, 4};
    const int octave[16] = {0, 12, 0, -12, -24, 0, 0, 0, 0, 12, 12, 0, 0, 0, 0, 0}; // by family
    std::vector<int> melody;
    for (int ch = 0; ch < 16; ++ch)
        if (ch != kDrumChan) melody.push_back(ch);
    for (size_t m = 0; m < melody.size(); ++m) {
        const int ch = melody[m], part = static_cast<int>(m);
        song.control(1, ch, 7, 100);
        song.control(1, ch, 11, 127);
        song.control(1, ch, 10, static_cast<int>(std::lround(127.0 * part / 14.0)));
        song.control(1, ch, 91, 40);
        song.control(1, ch, 93, 0);
        for (int bar = 2 * (part / 4); bar < kBars; ++bar) {
            const int family = (part + 5 * bar) % 16;
            const uint32_t start = kBar * (bar + 1);
            song.program(start - kTicks / 2, ch, 8 * family + (part + 3 * bar) % 8);
            const int root = roots[bar % 4] + octave[family];
            const uint32_t on = start + (part % 4) * kTicks;
            const uint32_t off = bar == kBars - 1 ? start + kBar - kTicks / 8 : on + kTicks - kTicks / 8;
            for (const int interval : {0, thirds[bar % 4], 7})
                song.note(ch, root + interval, velocity(), on, off);
        }
    }
    song.control(1, kDrumChan, 7, 100);
    song.control(1, kDrumChan, 11, 127);
    song.program(1, kDrumChan, 0);
    const uint32_t eighth = kTicks / 2, sixteenth = kTicks / 4;
    for (int bar = 0; bar < kBars; ++bar) {
        const uint32_t start = kBar * (bar + 1);
        if (bar % 4 == 0 || bar == kBars - 1) song.note(kDrumChan, 49, 120, start, start + sixteenth);
        for (int beat = 0; beat < 4; ++beat) {
            const uint32_t at = start + beat * kTicks;
            const bool fill = bar % 4 == 3 && beat == 3;
            if (beat % 2 == 0) song.note(kDrumChan, 36, velocity(), at, at + sixteenth);
            if (beat % 2 == 1 && !fill) song.note(kDrumChan, 38, velocity(), at, at + sixteenth);
            if (fill) {
                const int toms[4] = {50, 48, 45, 43};
                for (int k = 0; k < 4; ++k)
                    song.note(kDrumChan, toms[k], velocity(), at + k * sixteenth, at + (k + 1) * sixteenth);
                continue;
            }
            if (bar == kBars - 1 && beat == 0) continue; // the crash on the last downbeat
            for (int half = 0; half < 2; ++half)
                song.note(kDrumChan, 42, velocity(), at + half * eighth, at + half * eighth + sixteenth);
        }
    }
    return song.file(kTicks, kQuarter);
}

// One note of every program, note 60 at velocity 100 for a second, a quarter of a second apart.
Bytes everyProgramOnce() {
    tSong song;
    for (int program = 0; program < 128; ++program) {
        const uint32_t start = 5 * kTicks / 2 * (program + 1);
        song.program(start - kTicks / 2, 0, program);
        song.note(0, 60, 100, start, start + 2 * kTicks);
    }
    return song.file(kTicks, kQuarter);
}

// Renders a song through the built plug-in with the command-line host, on the factory set the
// build wrote; the main pair.
tWavFile renderSong(const tTempFolder& temp, const Bytes& song, const std::string& name) {
    saveSmf(temp.file(name + ".mid"), song);
    const tProcessRun run = runProcess({ONDRIX_HOST_PATH, "--quiet", "--midi", name + ".mid", "--tail", "1",
                                        "--rate", "32000", "--out", name, ondrixPluginPath()},
                                       temp.path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return readWavFile(temp.file(name + "-out1-2.wav"));
}

// A dense General MIDI song leaves room on the main pair: its peaks stay at -1 dBFS or below and
// its RMS lies between -24 and -18 dBFS; yet a single note of the median program still sounds at
// -36 dBFS RMS or more.
TEST(GmLevels, ADenseSongLeavesRoomAndASingleNoteStillSounds) {
    tTempFolder temp;
    ASSERT_TRUE(linkSoundSet(ONDRIX_SOUNDSET_DIR, temp.file("app/Kestrova/Ondrix")));

    const tWavFile dense = renderSong(temp, denseArrangement(), "dense");
    ASSERT_EQ(dense.channels, 2);
    const std::vector<float> left = dense.channel(0), right = dense.channel(1);
    const double peak = std::max(peakOf(left, 0, left.size()), peakOf(right, 0, right.size()));
    const auto from = static_cast<size_t>(dense.rate * kBar / kTicks * 0.5);
    const auto to = static_cast<size_t>(dense.rate * (kBars + 1) * kBar / kTicks * 0.5);
    const double rms =
        std::sqrt(0.5 * (std::pow(rmsOf(left, from, to), 2.0) + std::pow(rmsOf(right, from, to), 2.0)));
    std::printf("dense peak %.2f dBFS rms %.2f dBFS\n", dbOf(peak), dbOf(rms));
    EXPECT_LE(dbOf(peak), -1.0);
    EXPECT_GE(dbOf(rms), -24.0);
    EXPECT_LE(dbOf(rms), -18.0);

    const tWavFile single = renderSong(temp, everyProgramOnce(), "single");
    ASSERT_EQ(single.channels, 2);
    const std::vector<float> note = single.channel(0);
    std::vector<double> levels;
    for (int program = 0; program < 128; ++program) {
        const auto start = static_cast<size_t>(single.rate * 1.25 * (program + 1));
        levels.push_back(dbOf(rmsOf(note, start, start + static_cast<size_t>(single.rate))));
    }
    std::nth_element(levels.begin(), levels.begin() + 64, levels.end());
    std::printf("median single note %.2f dBFS\n", levels[64]);
    EXPECT_GE(levels[64], -36.0);
}

std::vector<std::vector<std::string>> readTable(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> row;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// The listening page's songs: one note of every program and every kit key, each where the list
// says it lies, on the program or kit it names, after a GM System On.
TEST(ListeningPage, EveryProgramAndKitKeyPlaysWhereTheListSaysIt) {
    tTempFolder temp;
    const tProcessRun run = runProcess({ONDRIX_LISTEN_PATH, "--out", "page"}, temp.path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readTable(temp.file("page/songs.tsv")).size(), 24u);

    std::map<std::string, MidiSong> songs;
    std::set<std::string> names;
    int programs = 0, kitKeys = 0;
    for (const std::vector<std::string>& row : readTable(temp.file("page/notes.tsv"))) {
        ASSERT_EQ(row.size(), 4u);
        SCOPED_TRACE(row[0] + " " + row[3]);
        if (!songs.count(row[0])) {
            std::ifstream in(temp.file("page/" + row[0]), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            std::string error;
            ASSERT_TRUE(readMidiFile(bytes.data(), bytes.size(), songs[row[0]], error)) << error;
        }
        EXPECT_TRUE(names.insert(row[3]).second);
        const double start = std::stod(row[1]), length = std::stod(row[2]);
        const bool kit = row[0].rfind("kit-", 0) == 0;
        int program = -1, key = -1;
        for (const SongEvent& e : songs[row[0]].events) {
            if ((e.bytes[0] & 0xF0) == 0xC0 && e.seconds < start) program = e.bytes[1];
            if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0 && std::fabs(e.seconds - start) < 1e-3) {
                EXPECT_EQ(e.bytes[0] & 0x0F, kit ? kDrumChan : 0);
                key = e.bytes[1];
            }
            // Nothing else starts within the note's time.
            if ((e.bytes[0] & 0xF0) == 0x90 && e.seconds > start + 1e-3) {
                EXPECT_GE(e.seconds, start + length - 1e-3);
                break;
            }
        }
        if (kit) {
            ++kitKeys;
            EXPECT_EQ(program, 8 * std::stoi(row[0].substr(4)));
            EXPECT_EQ(row[3].substr(row[3].size() - 2), std::to_string(key));
        } else {
            ++programs;
            EXPECT_EQ(key, 60);
            EXPECT_EQ(row[3].substr(0, 3), (program < 10    ? "00"
                                            : program < 100 ? "0"
                                                            : "") +
                                               std::to_string(program));
        }
    }
    EXPECT_EQ(programs, 128);
    EXPECT_EQ(kitKeys, 8 * (kGmLastDrumKey - kGmFirstDrumKey + 1));
}

} // namespace
