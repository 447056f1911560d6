#include "tools/gmsong/gmSong.h"

#include "tools/common/smfTrack.h"

#include <array>
#include <string>

namespace {

constexpr int kQuarter = kGmTicksPerQuarter;
constexpr int kEighth = kQuarter / 2;
constexpr int kBar = kGmTicksPerBar;

// Sections, in bars from the start.
constexpr int kVerse = 4;
constexpr int kChorus = 12;
constexpr int kBridge = 20;
constexpr int kOutro = 24;

// One bar's chord: root key and the three notes above it, voiced around middle C.
struct tChord {
    int root;
    std::array<int, 4> notes;
};
// C, A minor, F, G seven; the bridge goes to D minor and E minor.
constexpr tChord kC{36, {60, 64, 67, 72}};
constexpr tChord kAm{33, {57, 60, 64, 69}};
constexpr tChord kF{41, {57, 60, 65, 69}};
constexpr tChord kG7{43, {59, 62, 65, 67}};
constexpr tChord kDm{38, {57, 62, 65, 69}};
constexpr tChord kEm{40, {59, 64, 67, 71}};

const tChord& chordOf(int bar) {
    if (bar >= kBridge && bar < kOutro) {
        static const tChord* const bridge[4] = {&kDm, &kEm, &kF, &kG7};
        return *bridge[bar - kBridge];
    }
    static const tChord* const cycle[4] = {&kC, &kAm, &kF, &kG7};
    return bar == kGmBars - 1 ? kC : *cycle[bar % 4];
}

// Which sections a part plays in.
enum tSections : unsigned { intro = 1, verse = 2, chorus = 4, bridge = 8, outro = 16, all = 31 };

unsigned sectionOf(int bar) {
    if (bar < kVerse) return intro;
    if (bar < kChorus) return verse;
    if (bar < kBridge) return chorus;
    if (bar < kOutro) return bridge;
    return outro;
}

// What one melodic part plays in a bar.
enum class tStyle {
    pedalChords, // the chord on beats 1 and 3 under the sustain pedal, lifted at the bar line
    heldChord,   // the chord held through the bar
    arpeggio,    // the chord's notes in eighths
    bassLine,    // the root in eighths, the fifth on the off-beats of beat 4
    melody,      // a line over the chord, one note a beat
};

struct tPart {
    const char* name;
    int program; // General MIDI program, 0..127
    tStyle style;
    unsigned sections;
    int transpose; // semitones
    int velocity;
    int volume, pan, reverb, chorus;
};

// Channels 1 to 16 without the drums' channel 10.
constexpr tPart kParts[15] = {
    {"Piano", 0, tStyle::pedalChords, all, 0, 92, 110, 64, 50, 0},
    {"Electric Piano", 4, tStyle::pedalChords, verse | chorus | bridge, 12, 70, 90, 40, 40, 40},
    {"Organ", 16, tStyle::heldChord, chorus | bridge, 0, 60, 70, 88, 30, 0},
    {"Guitar", 25, tStyle::arpeggio, verse | chorus, 0, 80, 90, 30, 30, 20},
    {"Bass", 33, tStyle::bassLine, verse | chorus | bridge | outro, 0, 100, 110, 64, 0, 0},
    {"Strings", 48, tStyle::heldChord, intro | chorus | outro, 0, 70, 100, 50, 70, 0},
    {"Slow Strings", 49, tStyle::heldChord, bridge | outro, 12, 60, 80, 78, 70, 0},
    {"Choir", 52, tStyle::heldChord, chorus | outro, 0, 64, 80, 64, 80, 0},
    {"Trumpet", 56, tStyle::melody, chorus, 12, 96, 90, 70, 40, 0},
    {"Alto Sax", 65, tStyle::melody, verse | bridge, 0, 90, 90, 58, 40, 0},
    {"Flute", 73, tStyle::melody, intro | chorus | outro, 24, 80, 80, 80, 50, 0},
    {"Square Lead", 80, tStyle::arpeggio, bridge, 12, 70, 70, 44, 30, 30},
    {"Warm Pad", 89, tStyle::heldChord, all, -12, 64, 80, 64, 60, 40},
    {"Vibraphone", 11, tStyle::arpeggio, intro | outro, 12, 70, 80, 90, 50, 0},
    {"Cello", 42, tStyle::bassLine, intro | bridge | outro, 12, 80, 90, 40, 50, 0},
};

// The melody: chord notes by beat, a different figure each bar of the four-bar cycle.
constexpr int kFigure[4][4] = {{3, 2, 1, 2}, {2, 3, 2, 0}, {1, 2, 3, 3}, {3, 1, 0, 1}};

void playBar(tSmfTrack& track, int ch, const tPart& part, int bar) {
    const tChord& chord = chordOf(bar);
    const int start = bar * kBar;
    const int v = part.velocity;
    const auto key = [&](int k) { return k + part.transpose; };
    switch (part.style) {
    case tStyle::pedalChords:
        track.control(start, ch, 64, 127);
        for (int beat : {0, 2})
            for (int n : chord.notes)
                track.note(ch, key(n), v - 10 * (beat / 2), start + beat * kQuarter, kQuarter / 2);
        track.control(start + kBar - 30, ch, 64, 0);
        break;
    case tStyle::heldChord:
        for (int n : chord.notes)
            track.note(ch, key(n), v, start, kBar - 20);
        break;
    case tStyle::arpeggio:
        for (int i = 0; i < 8; ++i)
            track.note(ch, key(chord.notes[static_cast<std::size_t>(i % 4)]) + 12 * (i / 4), v - 4 * (i % 2),
                       start + i * kEighth, kEighth - 30);
        break;
    case tStyle::bassLine:
        for (int i = 0; i < 8; ++i)
            track.note(ch, key(chord.root) + (i == 7 ? 7 : 0), v - 10 * (i % 2), start + i * kEighth,
                       kEighth - 40);
        break;
    case tStyle::melody:
        for (int beat = 0; beat < 4; ++beat)
            track.note(ch, key(chord.notes[static_cast<std::size_t>(kFigure[bar % 4][beat])]), v,
                       start + beat * kQuarter, kQuarter - 40);
        break;
    }
}

tSmfTrack partTrack(int ch, const tPart& part) {
    tSmfTrack track(part.name);
    track.control(0, ch, 0, 0); // bank select: General MIDI
    track.control(0, ch, 32, 0);
    track.program(0, ch, part.program);
    track.control(0, ch, 7, part.volume);
    track.control(0, ch, 10, part.pan);
    track.control(0, ch, 91, part.reverb);
    track.control(0, ch, 93, part.chorus);
    for (int bar = 0; bar < kGmBars; ++bar)
        if (part.sections & sectionOf(bar)) playBar(track, ch, part, bar);
    return track;
}

// General MIDI drum keys.
constexpr int kKick = 36, kSnare = 38, kClosedHat = 42, kOpenHat = 46, kCrash = 49, kRide = 51, kTom = 45;

tSmfTrack drumTrack() {
    constexpr int ch = kGmDrumChannel;
    tSmfTrack track("Drums");
    track.program(0, ch, 0); // the standard kit
    track.control(0, ch, 7, 110);
    track.control(0, ch, 91, 40);
    for (int bar = kVerse; bar < kGmBars; ++bar) {
        const int start = bar * kBar;
        const unsigned section = sectionOf(bar);
        if (bar == kVerse || bar == kChorus || bar == kOutro) track.note(ch, kCrash, 110, start, kQuarter);
        for (int i = 0; i < 8; ++i) {
            const int tick = start + i * kEighth;
            if (i == 0 || i == 3 || i == 4) track.note(ch, kKick, 120 - 8 * (i % 2), tick, kEighth / 2);
            if (i == 2 || i == 6) track.note(ch, kSnare, 110, tick, kEighth / 2);
            const int cymbal = section == chorus ? kRide : (i == 7 ? kOpenHat : kClosedHat);
            track.note(ch, cymbal, i % 2 ? 70 : 96, tick, kEighth / 2);
        }
        // A fill into the next section.
        if (bar % 4 == 3)
            for (int i = 0; i < 4; ++i)
                track.note(ch, kTom - 2 * i, 100, start + 3 * kQuarter + i * kEighth / 2, kEighth / 2);
    }
    return track;
}

} // namespace

std::vector<uint8_t> gmSongFile() {
    std::vector<tSmfTrack> tracks;
    tracks.emplace_back("Ondrix General MIDI arrangement");
    tracks.back().tempoAndMeter(kGmTempo);
    int part = 0;
    for (int ch = 0; ch < 16; ++ch)
        tracks.push_back(ch == kGmDrumChannel ? drumTrack() : partTrack(ch, kParts[part++]));
    // The last chord rings a bar past its release under the reverb.
    return smfFile(tracks, kGmTicksPerQuarter, kGmBars * kBar);
}
