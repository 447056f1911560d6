#include "tools/soundset/gmSoundSet.h"

#include "framework/files/kavoFileUtil.h"
#include "instrument/state/paramSpace.h"
#include "tools/soundset/gmTones.h"
#include "tools/soundset/synthParts.h"

#include <cerrno>
#include <cmath>
#include <filesystem>

const char* const kGmProgramNames[128] = {
    "Acoustic Grand Piano",
    "Bright Acoustic Piano",
    "Electric Grand Piano",
    "Honky-tonk Piano",
    "Electric Piano 1",
    "Electric Piano 2",
    "Harpsichord",
    "Clavi",
    "Celesta",
    "Glockenspiel",
    "Music Box",
    "Vibraphone",
    "Marimba",
    "Xylophone",
    "Tubular Bells",
    "Dulcimer",
    "Drawbar Organ",
    "Percussive Organ",
    "Rock Organ",
    "Church Organ",
    "Reed Organ",
    "Accordion",
    "Harmonica",
    "Tango Accordion",
    "Acoustic Guitar (nylon)",
    "Acoustic Guitar (steel)",
    "Electric Guitar (jazz)",
    "Electric Guitar (clean)",
    "Electric Guitar (muted)",
    "Overdriven Guitar",
    "Distortion Guitar",
    "Guitar harmonics",
    "Acoustic Bass",
    "Electric Bass (finger)",
    "Electric Bass (pick)",
    "Fretless Bass",
    "Slap Bass 1",
    "Slap Bass 2",
    "Synth Bass 1",
    "Synth Bass 2",
    "Violin",
    "Viola",
    "Cello",
    "Contrabass",
    "Tremolo Strings",
    "Pizzicato Strings",
    "Orchestral Harp",
    "Timpani",
    "String Ensemble 1",
    "String Ensemble 2",
    "SynthStrings 1",
    "SynthStrings 2",
    "Choir Aahs",
    "Voice Oohs",
    "Synth Voice",
    "Orchestra Hit",
    "Trumpet",
    "Trombone",
    "Tuba",
    "Muted Trumpet",
    "French Horn",
    "Brass Section",
    "SynthBrass 1",
    "SynthBrass 2",
    "Soprano Sax",
    "Alto Sax",
    "Tenor Sax",
    "Baritone Sax",
    "Oboe",
    "English Horn",
    "Bassoon",
    "Clarinet",
    "Piccolo",
    "Flute",
    "Recorder",
    "Pan Flute",
    "Blown Bottle",
    "Shakuhachi",
    "Whistle",
    "Ocarina",
    "Lead 1 (square)",
    "Lead 2 (sawtooth)",
    "Lead 3 (calliope)",
    "Lead 4 (chiff)",
    "Lead 5 (charang)",
    "Lead 6 (voice)",
    "Lead 7 (fifths)",
    "Lead 8 (bass + lead)",
    "Pad 1 (new age)",
    "Pad 2 (warm)",
    "Pad 3 (polysynth)",
    "Pad 4 (choir)",
    "Pad 5 (bowed)",
    "Pad 6 (metallic)",
    "Pad 7 (halo)",
    "Pad 8 (sweep)",
    "FX 1 (rain)",
    "FX 2 (soundtrack)",
    "FX 3 (crystal)",
    "FX 4 (atmosphere)",
    "FX 5 (brightness)",
    "FX 6 (goblins)",
    "FX 7 (echoes)",
    "FX 8 (sci-fi)",
    "Sitar",
    "Banjo",
    "Shamisen",
    "Koto",
    "Kalimba",
    "Bag pipe",
    "Fiddle",
    "Shanai",
    "Tinkle Bell",
    "Agogo",
    "Steel Drums",
    "Woodblock",
    "Taiko Drum",
    "Melodic Tom",
    "Synth Drum",
    "Reverse Cymbal",
    "Guitar Fret Noise",
    "Breath Noise",
    "Seashore",
    "Bird Tweet",
    "Telephone Ring",
    "Helicopter",
    "Applause",
    "Gunshot",
};

const char* const kGmKitNames[8] = {"Standard Kit", "Room Kit",  "Power Kit",     "Electronic Kit",
                                    "Jazz Kit",     "Brush Kit", "Orchestra Kit", "SFX Kit"};

namespace {

// The bank and category numbers of the set's files.
// The pitched tones of programs 0 .. 47, 48 .. 95 and 96 .. 118 each have a bank of their own:
// fewer than the 526 samples a bank is expected to hold at most.
constexpr int16_t kToneBanks[3] = {0, 3, 4}; // "000 Basic.smp", "003 Tones.smp", "004 Tones.smp"
constexpr int kProgramsPerToneBank = 48;
constexpr int16_t kEffectBank = 1; // "001 Effects.smp": the sound effects 119 .. 127
constexpr int16_t kDrumBank = 2;   // "002 Drums.smp"
constexpr int kMelodyCategory = 0; // "000 Basic Waves.wvt": wavetable p + 1 is program p
constexpr int kDrumCategory = 1;   // "001 Drums.wvt"
constexpr int kFirstEffect = 119;

// What a patch sets on the default program: the amplifier's and the filter's envelopes, the
// filter, the vibrato, a second oscillator. Times in seconds.
struct tShape {
    double attack = 0.004;
    double decay = 0.0; // 0 = at the sustain level at once
    double sustain = 1.0;
    double release = 0.25;
    double cutoff = 0.0; // Hz; 0 = open
    double resonance = 0.0;
    double filterEnv = 0.0; // octaves the filter envelope opens it at its peak
    double filterDecay = 0.5;
    double vibrato = 0.0; // cents
    double vibratoDelay = 0.35;
    int second = 0;    // a second oscillator on the same wave this many semitones away; 0 = none
    int semitone = 0;  // the first oscillator plays its wave this many semitones from the key
    double trim = 0.0; // dB on the computed level
    // Struck, short plucked and effect sounds are set by their peak: by the loudness of their
    // first second they would stand far over the held tones in a song and clip first.
    bool byPeak = false;
};

struct tProgram {
    tTone tone;
    tShape shape;
};

// Tone families. Each returns the model's settings for a kind of instrument; the table below
// varies them per program.
tTone piano(double brightHz, double decay, double stiffness = 0.00035) {
    return {.slope = 1.1,
            .pluck = 0.12,
            .stiffness = stiffness,
            .decay = decay,
            .decayFall = 0.35,
            .decayKey = 0.6,
            .brightHz = brightHz,
            .harmonics = 40,
            .click = 0.1,
            .clickHz = 2500.0,
            .attack = 0.6};
}

tTone plucked(double brightHz, double pluck, double decay, double fall = 0.5, double click = 0.08) {
    return {.slope = 1.0,
            .pluck = pluck,
            .decay = decay,
            .decayFall = fall,
            .brightHz = brightHz,
            .harmonics = 48,
            .click = click,
            .clickHz = 4000.0,
            .attack = 0.5};
}

tTone struck(std::vector<tMode> modes, double click = 0.15, double attack = 0.6) {
    return {.modes = std::move(modes), .click = click, .clickHz = 6000.0, .attack = attack};
}

tTone series(double slope, double brightHz, std::vector<tFormant> formants = {}, double breath = 0.0) {
    return {.slope = slope,
            .brightHz = brightHz,
            .formants = std::move(formants),
            .breath = breath,
            .breathHz = 3000.0};
}

tTone organ(std::vector<tMode> drawbars) {
    return {.modes = std::move(drawbars)};
}

tTone reed(double even, double slope, std::vector<tFormant> formants, double breath = 0.03) {
    return {
        .slope = slope, .even = even, .formants = std::move(formants), .breath = breath, .breathHz = 2500.0};
}

tTone pipe(double second, double third, double breath) {
    return {.modes = {{1.0, 1.0, 0.0}, {2.0, second, 0.0}, {3.0, third, 0.0}, {4.0, third * 0.3, 0.0}},
            .breath = breath,
            .breathHz = 2500.0};
}

// A pipe blown across an edge: before the air column takes over, the edge tone sounds its upper
// partials and a puff of noise (the chiff), then the tone settles with the breath in a band of
// its own.
tTone edgeBlown(double second, double third, double chiff, double breath, double breathHz) {
    return {.modes = {{1.0, 1.0, 0.0},
                      {2.0, second, 0.0},
                      {3.0, third, 0.0},
                      {4.0, third * 0.3, 0.0},
                      {2.0, chiff, 0.03},
                      {3.0, 0.7 * chiff, 0.02},
                      {5.0, 0.4 * chiff, 0.015}},
            .click = chiff,
            .clickHz = 2.0 * breathHz,
            .breath = breath,
            .breathHz = breathHz,
            .attack = 0.12};
}

tTone ensemble(double slope, double brightHz, std::vector<tFormant> formants, double chorus = 0.35) {
    return {.slope = slope,
            .brightHz = brightHz,
            .formants = std::move(formants),
            .harmonics = 40,
            .breath = 0.02,
            .chorus = chorus};
}

tTone saw(double chorus = 0.0) {
    return {.slope = 1.0, .chorus = chorus};
}

tTone square(double chorus = 0.0) {
    return {.slope = 1.0, .even = 0.0, .chorus = chorus};
}

// Vowel formants.
const std::vector<tFormant> vowelA = {{700.0, 14.0, 0.4}, {1200.0, 10.0, 0.4}, {2600.0, 6.0, 0.4}};
const std::vector<tFormant> vowelO = {{320.0, 14.0, 0.4}, {800.0, 8.0, 0.4}, {2300.0, 2.0, 0.4}};
// The body of a violin family instrument.
const std::vector<tFormant> violinBody = {{290.0, 8.0, 0.5}, {2800.0, 8.0, 0.6}};
const std::vector<tFormant> brassBell = {{1200.0, 8.0, 0.8}};

// Shapes.
tShape decaying(double decay, double release = 0.3) {
    return {.decay = decay, .sustain = 0.0, .release = release};
}

// Struck and plucked strings that ring on while the key is held: the envelope only takes the
// note away long after its sample's own decay, which follows the key (ringingStrings), has taken
// it down.
tShape ringingOn(double release) {
    return decaying(14.0, release);
}

// A struck or short plucked sound: it falls to -40 dB after 0.9 x decay at the latest.
tShape ringing(double decay, double release = 0.1) {
    return {.decay = decay, .sustain = 0.0, .release = release, .byPeak = true};
}

tShape held(double attack, double release, double vibrato = 0.0) {
    return {.attack = attack, .decay = 0.3, .sustain = 1.0, .release = release, .vibrato = vibrato};
}

const std::vector<tProgram>& programs() {
    // Modes of bars and bells: ratio, amplitude, decay at middle C.
    static const std::vector<tProgram> table = [] {
        std::vector<tProgram> p(128);
        // Piano
        p[0] = {piano(3000.0, 2.2), ringingOn(0.35)};
        p[1] = {piano(6000.0, 2.0), ringingOn(0.35)};
        p[2] = {piano(4000.0, 1.8, 0.0001), ringingOn(0.3)};
        p[3] = {piano(4500.0, 1.8), ringingOn(0.3)};
        p[3].tone.detune = 0.004;
        p[4] = {struck({{1.0, 1.0, 2.0}, {2.0, 0.45, 1.2}, {3.0, 0.1, 0.6}, {7.1, 0.15, 0.08}}, 0.05),
                decaying(3.5, 0.4)};
        p[5] = {
            struck({{1.0, 1.0, 1.6}, {2.0, 0.5, 1.0}, {3.0, 0.35, 0.6}, {4.0, 0.25, 0.4}, {5.0, 0.15, 0.3}},
                   0.05),
            decaying(3.0, 0.4)};
        p[6] = {plucked(7000.0, 0.08, 1.3, 0.3, 0.015), decaying(2.8, 0.15)};
        p[6].tone.slope = 0.6;
        p[7] = {plucked(5000.0, 0.06, 1.2, 0.4, 0.03), decaying(2.5, 0.1)};
        // Chromatic percussion
        // Celesta, glockenspiel and music box: small bars and tines ring a second or so.
        p[8] = {struck({{1.0, 1.0, 0.6}, {4.0, 0.4, 0.25}, {10.0, 0.12, 0.05}}, 0.3), ringing(1.4, 0.3)};
        p[9] = {struck({{1.0, 1.0, 0.8}, {2.76, 0.5, 0.3}, {5.4, 0.3, 0.15}, {8.93, 0.15, 0.08}}, 0.2),
                ringing(1.5, 0.4)};
        p[10] = {struck({{1.0, 1.0, 0.6}, {6.27, 0.5, 0.2}, {17.55, 0.15, 0.04}}, 0.2), ringing(1.2, 0.3)};
        p[11] = {struck({{1.0, 1.0, 2.5}, {4.0, 0.3, 0.5}, {10.0, 0.08, 0.1}}, 0.1), ringing(3.8, 0.6)};
        p[12] = {struck({{1.0, 1.0, 0.5}, {4.0, 0.35, 0.1}, {9.9, 0.1, 0.04}}, 0.15, 0.5), ringing(1.2, 0.2)};
        p[13] = {struck({{1.0, 1.0, 0.3}, {3.0, 0.5, 0.2}, {6.0, 0.25, 0.06}}, 0.4, 0.4), ringing(0.8, 0.15)};
        p[14] = {
            struck({{1.0, 1.0, 3.0}, {2.0, 0.6, 1.5}, {3.0, 0.5, 1.0}, {4.2, 0.35, 0.6}, {5.4, 0.2, 0.4}},
                   0.2, 0.8),
            ringing(3.8, 1.0)};
        p[15] = {plucked(6000.0, 0.1, 1.2, 0.4, 0.1), ringing(3.0, 0.3)};
        // Organ
        // Drawbar organs stand on the 16' and the 8': their waves hold the drawbars' ranks from the
        // 16' up (16', 8', 5 1/3', 4', 2 2/3', 2'), played an octave under the key.
        p[16] = {organ({{1.0, 1.0, 0.0},
                        {2.0, 1.0, 0.0},
                        {3.0, 0.8, 0.0},
                        {4.0, 0.35, 0.0},
                        {6.0, 0.2, 0.0},
                        {8.0, 0.15, 0.0}}),
                 held(0.005, 0.05)};
        p[16].shape.semitone = -12;
        // The percussion sounds the 2 2/3' and dies away over the held ranks.
        p[17] = {
            organ({{1.0, 1.0, 0.0}, {2.0, 0.8, 0.0}, {3.0, 0.3, 0.0}, {4.0, 0.3, 0.0}, {6.0, 0.9, 0.12}}),
            held(0.004, 0.05)};
        p[17].tone.attack = 0.5;
        p[17].shape.semitone = -12;
        p[18] = {organ({{1.0, 1.0, 0.0},
                        {2.0, 0.9, 0.0},
                        {3.0, 0.8, 0.0},
                        {4.0, 0.6, 0.0},
                        {5.0, 0.4, 0.0},
                        {6.0, 0.5, 0.0},
                        {8.0, 0.4, 0.0},
                        {10.0, 0.2, 0.0}}),
                 held(0.005, 0.05)};
        // A principal chorus: open diapason ranks at 8', 4', 2 2/3', 2' and a mixture over them,
        // each pipe with a few harmonics of its own, and the wind's noise.
        p[19] = {organ({{1.0, 1.0, 0.0},
                        {2.0, 0.9, 0.0},
                        {3.0, 0.55, 0.0},
                        {4.0, 0.75, 0.0},
                        {5.0, 0.25, 0.0},
                        {6.0, 0.6, 0.0},
                        {8.0, 0.55, 0.0},
                        {10.0, 0.3, 0.0},
                        {12.0, 0.45, 0.0},
                        {16.0, 0.4, 0.0},
                        {20.0, 0.15, 0.0},
                        {24.0, 0.25, 0.0}}),
                 held(0.08, 0.6)};
        p[19].tone.breath = 0.01;
        p[19].tone.breathHz = 3000.0;
        p[20] = {reed(0.6, 1.1, {{1500.0, 4.0, 0.8}}, 0.02), held(0.03, 0.15)};
        p[21] = {reed(0.7, 0.9, {{1400.0, 6.0, 0.8}}, 0.02), held(0.02, 0.15)};
        p[21].tone.chorus = 0.35;
        p[22] = {reed(0.5, 0.8, {{1800.0, 8.0, 0.6}}, 0.05), held(0.02, 0.1, 18.0)};
        p[23] = {reed(0.7, 0.9, {{1100.0, 6.0, 0.8}}, 0.02), held(0.02, 0.15)};
        p[23].tone.chorus = 0.35;
        // Guitar
        // Guitars: plucked near the bridge, the steel strings brightest.
        p[24] = {plucked(5000.0, 0.1, 1.6, 0.5, 0.04), ringingOn(0.3)};
        p[24].tone.slope = 0.85;
        p[25] = {plucked(9000.0, 0.08, 1.7, 0.3, 0.05), ringingOn(0.3)};
        p[25].tone.slope = 0.85;
        p[26] = {plucked(3000.0, 0.15, 1.6, 0.3), ringingOn(0.3)};
        p[26].tone.slope = 0.85;
        p[27] = {plucked(7000.0, 0.09, 1.7, 0.25, 0.04), ringingOn(0.3)};
        p[27].tone.slope = 0.85;
        p[28] = {plucked(3500.0, 0.13, 0.25, 1.0), ringing(0.7, 0.08)};
        p[29] = {series(0.5, 3000.0, {{700.0, 6.0, 0.8}}), decaying(3.5, 0.2)};
        p[29].shape.attack = 0.003;
        // Distorted through a loud amplifier the string sustains as long as it is held: the pick's
        // bite settles onto the held note.
        p[30] = {series(0.3, 3500.0, {{900.0, 6.0, 0.8}, {2500.0, 4.0, 0.5}}),
                 {.attack = 0.003, .decay = 0.8, .sustain = 0.7, .release = 0.2}};
        // A harmonic touched at the string's quarter: the note two octaves over the key, a glassy
        // partial with a few weak ones over it.
        p[31] = {
            struck(
                {{4.0, 1.0, 2.5}, {8.0, 0.25, 1.2}, {12.0, 0.45, 1.0}, {16.0, 0.1, 0.5}, {20.0, 0.08, 0.4}},
                0.03),
            decaying(3.0, 0.4)};
        // Bass
        p[32] = {plucked(1200.0, 0.25, 1.5, 0.6), decaying(2.8, 0.15)};
        p[33] = {plucked(1800.0, 0.2, 1.5, 0.5), decaying(3.0, 0.12)};
        p[34] = {plucked(3000.0, 0.1, 1.3, 0.5, 0.15), decaying(2.8, 0.12)};
        p[35] = {plucked(1500.0, 0.3, 2.0, 0.3, 0.02), decaying(3.2, 0.15)};
        p[36] = {plucked(4000.0, 0.06, 1.0, 0.4, 0.12), decaying(2.5, 0.1)};
        p[37] = {plucked(5000.0, 0.05, 0.9, 0.45, 0.15), decaying(2.5, 0.1)};
        // Synth basses: a pluck whose level falls with the filter closing after it.
        p[38] = {saw(),
                 {.decay = 0.5,
                  .sustain = 0.08,
                  .release = 0.1,
                  .cutoff = 300.0,
                  .resonance = 0.1,
                  .filterEnv = 3.5,
                  .filterDecay = 0.35,
                  .trim = -3.5}};
        p[39] = {square(),
                 {.decay = 0.65,
                  .sustain = 0.08,
                  .release = 0.1,
                  .cutoff = 400.0,
                  .resonance = 0.138,
                  .filterEnv = 3.0,
                  .filterDecay = 0.25,
                  .trim = -6.4}};
        // Strings
        p[40] = {series(0.9, 5000.0, violinBody, 0.04), held(0.06, 0.25, 16.0)};
        p[41] = {series(0.9, 4000.0, {{230.0, 8.0, 0.5}, {2200.0, 6.0, 0.6}}, 0.04), held(0.07, 0.25, 15.0)};
        p[42] = {series(1.0, 3000.0, {{150.0, 8.0, 0.5}, {1500.0, 6.0, 0.6}}, 0.04), held(0.08, 0.3, 14.0)};
        p[43] = {series(1.0, 2000.0, {{100.0, 8.0, 0.5}, {900.0, 6.0, 0.6}}, 0.04), held(0.1, 0.3, 12.0)};
        p[44] = {ensemble(1.0, 4000.0, violinBody), held(0.05, 0.3)};
        p[45] = {plucked(2000.0, 0.3, 0.5, 0.5), ringing(1.2, 0.1)};
        p[46] = {plucked(3000.0, 0.3, 2.0, 0.3, 0.03), ringingOn(0.6)};
        p[47] = {struck({{1.0, 1.0, 1.6}, {1.5, 0.5, 1.0}, {1.98, 0.35, 0.8}, {2.44, 0.2, 0.5}}, 0.2, 0.8),
                 ringing(3.5, 0.8)};
        // Ensemble
        p[48] = {ensemble(1.0, 4500.0, violinBody), held(0.12, 0.5)};
        p[49] = {ensemble(1.1, 3000.0, violinBody, 0.6), held(0.35, 0.7)};
        p[50] = {saw(0.6), {.attack = 0.15, .release = 0.5, .cutoff = 3000.0, .resonance = 0.025}};
        p[51] = {saw(0.7), {.attack = 0.4, .release = 0.8, .cutoff = 2000.0}};
        p[52] = {ensemble(1.2, 4000.0, vowelA, 0.6), held(0.2, 0.6)};
        p[53] = {ensemble(1.5, 3000.0, vowelO, 0.6), held(0.15, 0.5)};
        p[54] = {ensemble(1.3, 3500.0, vowelA, 0.4), held(0.1, 0.5, 12.0)};
        p[55] = {struck({{1.0, 1.0, 0.35},
                         {1.5, 0.6, 0.3},
                         {2.0, 0.8, 0.3},
                         {3.0, 0.6, 0.25},
                         {4.0, 0.5, 0.2},
                         {5.0, 0.35, 0.15},
                         {6.0, 0.3, 0.12}},
                        0.3, 0.5),
                 ringing(0.8, 0.3)};
        // Brass
        p[56] = {series(0.5, 2500.0, brassBell), held(0.03, 0.15, 12.0)};
        p[57] = {series(0.6, 1800.0, {{700.0, 8.0, 0.8}}), held(0.04, 0.15, 10.0)};
        p[58] = {series(0.8, 900.0, {{300.0, 8.0, 0.8}}), held(0.05, 0.15, 8.0)};
        p[59] = {series(0.7, 3500.0, {{1800.0, 12.0, 0.4}, {600.0, -6.0, 0.8}}), held(0.03, 0.12, 10.0)};
        p[60] = {series(1.2, 1200.0, {{450.0, 6.0, 0.8}}), held(0.06, 0.25, 8.0)};
        p[61] = {ensemble(0.6, 2500.0, brassBell, 0.4), held(0.04, 0.2)};
        p[62] = {saw(),
                 {.attack = 0.01,
                  .release = 0.2,
                  .cutoff = 900.0,
                  .resonance = 0.05,
                  .filterEnv = 2.5,
                  .filterDecay = 0.4}};
        p[63] = {saw(0.4),
                 {.attack = 0.03,
                  .release = 0.3,
                  .cutoff = 1200.0,
                  .resonance = 0.075,
                  .filterEnv = 2.0,
                  .filterDecay = 0.6}};
        // Reed
        p[64] = {reed(0.8, 0.7, {{1700.0, 6.0, 0.6}}), held(0.03, 0.12, 16.0)};
        p[65] = {reed(0.8, 0.7, {{1300.0, 8.0, 0.6}}), held(0.03, 0.12, 16.0)};
        p[66] = {reed(0.8, 0.75, {{900.0, 8.0, 0.6}}), held(0.035, 0.12, 15.0)};
        p[67] = {reed(0.8, 0.8, {{600.0, 8.0, 0.6}}), held(0.04, 0.12, 12.0)};
        // Double reeds: a narrow conical bore whose formants stand over a spectrum that falls
        // steeply past them; the clarinet's closed cylinder sounds its odd harmonics.
        p[68] = {reed(1.0, 0.8, {{1100.0, 10.0, 0.4}, {2800.0, 5.0, 0.4}}, 0.03), held(0.03, 0.1, 12.0)};
        p[68].tone.brightHz = 3500.0;
        p[69] = {reed(1.0, 0.9, {{900.0, 10.0, 0.4}, {2300.0, 4.0, 0.4}}, 0.03), held(0.03, 0.1, 12.0)};
        p[69].tone.brightHz = 3000.0;
        p[70] = {reed(1.0, 0.9, {{500.0, 10.0, 0.5}, {1150.0, 6.0, 0.5}}, 0.035), held(0.04, 0.1, 10.0)};
        p[70].tone.brightHz = 2500.0;
        p[71] = {reed(0.08, 1.0, {{1500.0, 3.0, 0.8}}, 0.025), held(0.03, 0.1, 6.0)};
        p[71].tone.brightHz = 3000.0;
        // Pipe
        // The piccolo's and the recorder's air column takes a tenth of a second to speak fully.
        p[72] = {pipe(0.15, 0.06, 0.08), held(0.12, 0.1, 14.0)};
        p[73] = {pipe(0.3, 0.1, 0.1), held(0.04, 0.12, 16.0)};
        p[74] = {pipe(0.12, 0.2, 0.06), held(0.12, 0.08, 8.0)};
        // Pan flute, bottle, shakuhachi, whistle and ocarina: edge tones with their own breath.
        p[75] = {edgeBlown(0.1, 0.12, 0.35, 0.3, 1100.0), held(0.03, 0.15, 12.0)};
        p[76] = {edgeBlown(0.02, 0.01, 0.15, 0.2, 500.0), held(0.06, 0.15)};
        p[77] = {edgeBlown(0.1, 0.04, 0.25, 0.18, 800.0), held(0.04, 0.15, 20.0)};
        p[78] = {edgeBlown(0.03, 0.01, 0.05, 0.03, 5000.0), held(0.12, 0.1, 20.0)};
        p[79] = {edgeBlown(0.03, 0.06, 0.15, 0.03, 1000.0), held(0.03, 0.1, 10.0)};
        // Synth lead
        p[80] = {square(),
                 {.attack = 0.003,
                  .release = 0.08,
                  .cutoff = 4000.0,
                  .resonance = 0.05,
                  .vibrato = 10.0,
                  .vibratoDelay = 0.5}};
        p[81] = {saw(),
                 {.attack = 0.003,
                  .release = 0.08,
                  .cutoff = 3500.0,
                  .resonance = 0.087,
                  .filterEnv = 1.5,
                  .filterDecay = 0.4,
                  .vibrato = 10.0,
                  .vibratoDelay = 0.5}};
        // Calliope and chiff: a steam whistle whose pipes sound on for a moment after the key, and a
        // pipe with a puff of air at its onset that stops soon after it.
        p[82] = {
            struck({{1.0, 1.0, 0.0}, {2.0, 0.5, 0.0}, {3.0, 0.45, 0.0}, {4.0, 0.2, 0.0}, {5.0, 0.15, 0.0}},
                   0.0, 0.0),
            held(0.02, 0.8, 14.0)};
        p[82].tone.breath = 0.1;
        p[83] = {pipe(0.5, 0.35, 0.05), {.attack = 0.003, .release = 0.22, .vibrato = 10.0}};
        p[84] = {series(0.4, 4000.0, {{1000.0, 6.0, 1.0}}),
                 {.attack = 0.003, .release = 0.1, .cutoff = 3000.0, .resonance = 0.075, .vibrato = 8.0}};
        // A sung "oo" under a soft synth: dark, its formants low.
        p[85] = {ensemble(1.8, 1200.0, vowelO, 0.3), held(0.03, 0.15, 14.0)};
        p[85].tone.breath = 0.0;
        p[86] = {saw(), {.attack = 0.003, .release = 0.1, .cutoff = 3000.0, .resonance = 0.05, .second = 7}};
        // Bass and lead: a second saw an octave over the first, the note's register at its key.
        p[87] = {saw(),
                 {.attack = 0.003,
                  .release = 0.1,
                  .cutoff = 2500.0,
                  .resonance = 0.075,
                  .filterEnv = 1.0,
                  .filterDecay = 0.3,
                  .second = 12}};
        // Synth pad
        // New age: a bell's octaves shimmering over a soft pad.
        p[88] = {struck({{1.0, 1.0, 0.0},
                         {2.0, 0.8, 0.0},
                         {3.0, 0.2, 0.0},
                         {4.0, 0.6, 0.0},
                         {6.0, 0.3, 0.0},
                         {8.0, 0.25, 0.0}},
                        0.0, 0.0),
                 held(0.3, 1.0)};
        p[88].tone.chorus = 0.5;
        p[89] = {saw(0.6), {.attack = 0.5, .release = 1.0, .cutoff = 1200.0, .resonance = 0.025}};
        p[90] = {saw(0.5),
                 {.attack = 0.05,
                  .release = 0.6,
                  .cutoff = 1800.0,
                  .resonance = 0.062,
                  .filterEnv = 1.0,
                  .filterDecay = 0.8}};
        p[91] = {ensemble(1.1, 3000.0, {{500.0, 12.0, 0.4}, {1000.0, 8.0, 0.4}, {2500.0, 4.0, 0.4}}, 0.4),
                 held(0.5, 1.0)};
        // Bowed glass: few harmonics, a low resonance.
        p[92] = {ensemble(0.8, 1500.0, {{600.0, 8.0, 0.6}}, 0.4), held(0.6, 1.0)};
        p[93] = {
            struck({{1.0, 1.0, 0.0}, {2.0, 0.4, 0.0}, {3.0, 0.3, 0.0}, {5.0, 0.2, 0.0}, {7.0, 0.15, 0.0}},
                   0.0, 0.0),
            held(0.4, 1.0)};
        p[93].tone.chorus = 0.6;
        // Halo: hollow, mostly odd harmonics, airy.
        p[94] = {ensemble(1.2, 5000.0, {{1500.0, 8.0, 0.6}}, 0.6), held(0.6, 1.2)};
        p[94].tone.even = 0.5;
        p[95] = {saw(0.35),
                 {.attack = 0.4,
                  .release = 1.0,
                  .cutoff = 900.0,
                  .resonance = 0.1,
                  .filterEnv = 1.0,
                  .filterDecay = 0.6}};
        // Synth effects
        // Rain: glassy drops, their third harmonic ringing on.
        p[96] = {struck({{1.0, 1.0, 0.8}, {3.0, 0.6, 0.6}, {5.2, 0.3, 0.15}}, 0.3, 0.5), ringing(2.0, 0.6)};
        p[97] = {saw(0.6),
                 {.attack = 0.3, .release = 1.2, .cutoff = 2500.0, .resonance = 0.05, .second = 12}};
        p[98] = {struck({{1.0, 1.0, 1.5}, {2.76, 0.6, 0.8}, {5.4, 0.5, 0.5}, {8.93, 0.4, 0.3}}, 0.1),
                 ringing(3.0, 1.0)};
        // Atmosphere: a breathy "ee" over the pad.
        p[99] = {ensemble(1.0, 4000.0, {{300.0, 12.0, 0.4}, {2300.0, 12.0, 0.4}, {3000.0, 6.0, 0.4}}, 0.5),
                 held(0.2, 1.0)};
        p[99].tone.breath = 0.12;
        p[100] = {ensemble(0.8, 8000.0, {{4000.0, 8.0, 0.6}}, 0.6), held(0.1, 1.0)};
        p[101] = {saw(0.5),
                  {.attack = 0.6,
                   .release = 1.0,
                   .cutoff = 500.0,
                   .resonance = 0.15,
                   .filterEnv = 1.5,
                   .filterDecay = 3.0,
                   .trim = -3.8}};
        p[102] = {struck({{1.0, 1.0, 1.2}, {2.0, 0.75, 1.0}, {3.0, 0.3, 0.6}}, 0.1), ringing(3.0, 1.2)};
        p[103] = {square(0.5),
                  {.attack = 0.1,
                   .release = 0.8,
                   .cutoff = 900.0,
                   .resonance = 0.175,
                   .filterEnv = 1.5,
                   .filterDecay = 1.5,
                   .vibrato = 30.0,
                   .trim = -3.5}};
        // Ethnic
        p[104] = {plucked(6000.0, 0.03, 2.0, 0.15, 0.1), ringingOn(0.3)};
        p[104].tone.formants = {{2500.0, 8.0, 0.6}};
        p[105] = {plucked(6000.0, 0.06, 0.6, 0.5, 0.15), ringing(1.6, 0.15)};
        p[106] = {plucked(5000.0, 0.05, 0.7, 0.4, 0.2), ringing(1.8, 0.15)};
        p[107] = {plucked(4000.0, 0.1, 1.6, 0.4, 0.1), ringingOn(0.3)};
        p[108] = {struck({{1.0, 1.0, 0.6}, {5.9, 0.35, 0.15}, {13.5, 0.1, 0.05}}, 0.2, 0.5),
                  ringing(1.5, 0.3)};
        p[109] = {reed(0.9, 0.7, {{1000.0, 8.0, 0.5}, {2200.0, 5.0, 0.5}}, 0.03), held(0.02, 0.1)};
        p[109].tone.brightHz = 3000.0;
        p[110] = {series(0.8, 4500.0, violinBody, 0.05), held(0.04, 0.2, 20.0)};
        p[111] = {reed(0.9, 0.6, {{1300.0, 9.0, 0.4}, {2600.0, 5.0, 0.4}}, 0.04), held(0.02, 0.1, 20.0)};
        p[111].tone.brightHz = 3500.0;
        // Percussive: each rings about as long as the instrument.
        p[112] = {struck({{1.0, 1.0, 0.6}, {2.76, 0.5, 0.3}, {5.4, 0.4, 0.2}, {8.9, 0.3, 0.1}}, 0.15),
                  ringing(1.1, 0.3)};
        // The agogo's bells ring an octave over the key.
        p[113] = {struck({{2.0, 1.0, 0.25}, {4.8, 0.5, 0.15}, {7.8, 0.3, 0.08}}, 0.2, 0.5),
                  ringing(0.6, 0.1)};
        // A steel pan's note is tuned with its octave and twelfth; the mallet's rubber adds little.
        p[114] = {struck({{1.0, 1.0, 0.7},
                          {2.0, 0.7, 0.5},
                          {3.0, 0.35, 0.3},
                          {4.0, 0.15, 0.2},
                          {5.05, 0.1, 0.1},
                          {6.1, 0.06, 0.06}},
                         0.08, 0.6),
                  ringing(1.5, 0.2)};
        p[114].tone.clickHz = 2000.0;
        p[115] = {struck({{1.0, 1.0, 0.05}, {2.6, 0.3, 0.03}, {4.3, 0.15, 0.02}}, 0.2, 0.3),
                  ringing(0.25, 0.05)};
        // Drum heads: the membrane's modes over the lowest one, which for the big taiko lies 20
        // semitones and for the melodic tom 6 semitones under the key.
        const auto head = [](std::vector<tMode> modes, double semitones) {
            for (tMode& m : modes)
                m.ratio *= std::pow(2.0, semitones / 12.0);
            return modes;
        };
        p[116] = {
            struck(head({{1.0, 1.0, 0.25}, {1.59, 0.4, 0.15}, {2.14, 0.5, 0.2}, {2.65, 0.2, 0.1}}, -20.0),
                   0.6, 0.6),
            ringing(0.65, 0.2)};
        p[116].tone.clickHz = 600.0;
        p[117] = {
            struck(head({{1.0, 1.0, 0.15}, {1.59, 0.35, 0.1}, {2.14, 0.2, 0.06}, {2.92, 0.45, 0.12}}, -6.0),
                   0.5, 0.5),
            ringing(0.5, 0.15)};
        p[117].tone.clickHz = 2500.0;
        p[118] = {struck({{1.0, 1.0, 0.12}, {2.0, 0.1, 0.05}}, 0.4, 0.5), ringing(0.45, 0.15)};
        // Pianos, guitars, the harp, sitar and koto: each region's sample computes six seconds of
        // the strings' own decay (less up the keyboard, as every tone's onset), so that a held or
        // pedalled low note rings on for seconds and a high one dies within three; the decays
        // shorten up the keyboard by (f / middle C)^decayKey.
        const struct {
            int program;
            double decayKey;
        } ringingStrings[] = {
            {0, 0.95},  {1, 0.75}, {2, 0.7},   {3, 0.7},   {24, 0.6},  {25, 0.6},
            {26, 0.65}, {27, 0.6}, {46, 0.85}, {104, 0.8}, {107, 0.6},
        };
        for (const auto& r : ringingStrings) {
            p[static_cast<size_t>(r.program)].tone.attack = 6.0;
            p[static_cast<size_t>(r.program)].tone.decayKey = r.decayKey;
        }
        // 119 .. 127 are sound effects without a pitch of their own: effectSample.
        for (int e = kFirstEffect; e < 128; ++e) {
            p[e].shape = held(0.002, 0.2);
            p[e].shape.byPeak = true;
        }
        p[120].shape = {.attack = 0.001, .release = 0.05, .byPeak = true};
        p[127].shape = {.attack = 0.001, .release = 0.3, .byPeak = true};
        // Pads sit a little over the other held tones.
        for (int pad = 88; pad <= 95; ++pad)
            p[pad].shape.trim += 3.0;
        // The polysynth's and the sweep's filters let more through than the level's estimate counts.
        p[90].shape.trim -= 0.5;
        p[95].shape.trim -= 3.0;
        return p;
    }();
    return table;
}

// The sound effects (programs 119 .. 127): noise shaped in time and band, some looped.
constexpr double kEffectRate = 44100.0;
constexpr double kBreathSeconds = 0.35;

size_t effectFrames(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kEffectRate));
}

tSampleData effectSample(int program, tNoise& noise) {
    std::vector<double> x;
    bool looped = true;
    const auto t = [](size_t k) { return static_cast<double>(k) / kEffectRate; };
    switch (program) {
    case 119: { // reverse cymbal: a cymbal's wash, swelling
        x.resize(effectFrames(1.2));
        tHighPass high(3500.0, kEffectRate);
        for (size_t k = 0; k < x.size(); ++k)
            x[k] = high(noise.bipolar()) * (0.05 + 0.95 * std::pow(t(k) / 1.2, 1.5));
        looped = false;
        break;
    }
    case 120: { // fret noise: a short squeak of a band that slides
        x.resize(effectFrames(0.35));
        double phase = 0.0;
        tLowPass low(2500.0, kEffectRate);
        for (size_t k = 0; k < x.size(); ++k) {
            phase += kTwoPi * (900.0 + 1600.0 * t(k)) / kEffectRate;
            x[k] = (0.5 * std::sin(phase) + low(noise.bipolar())) * std::sin(std::numbers::pi * t(k) / 0.35);
        }
        looped = false;
        break;
    }
    case 121: { // breath: one breath of air through the mouth, its band shaped by the vocal tract
        x.resize(effectFrames(kBreathSeconds));
        tBandPass throat(900.0, 1.5, kEffectRate), palate(2200.0, 2.0, kEffectRate);
        tHighPass high(250.0, kEffectRate);
        tLowPass hiss(6000.0, kEffectRate);
        for (size_t k = 0; k < x.size(); ++k) {
            const double white = noise.bipolar();
            const double air = high(throat(white) + 0.5 * palate(white) + 0.05 * hiss(white));
            // Quick to swell, slower to run out.
            const double through = std::pow(t(k) / kBreathSeconds, 0.7);
            x[k] = air * std::pow(std::sin(std::numbers::pi * through), 2.0);
        }
        looped = false;
        break;
    }
    case 122: { // seashore: a wave's low roar, and the hiss of its foam as it breaks and runs out
        x.resize(effectFrames(6.0));
        tLowPass rumble(350.0, kEffectRate), rumble2(350.0, kEffectRate);
        tBandPass foam(2000.0, 0.7, kEffectRate);
        for (int round = 0; round < 2; ++round)
            for (size_t k = 0; k < x.size(); ++k) {
                const double phase = std::fmod(t(k) / 6.0 + 0.3, 1.0); // one wave a loop, rising at first
                const double swell = 0.3 + 0.7 * std::pow(std::sin(std::numbers::pi * phase), 2.0);
                const double breaking = phase < 0.45 ? 0.0 : std::exp(-(phase - 0.45) / 0.18);
                const double roar = 4.0 * rumble2(rumble(noise.bipolar()));
                x[k] = roar * swell + 1.4 * foam(noise.bipolar()) * (0.08 + breaking);
            }
        break;
    }
    case 123: { // bird tweet: quick chirps that rise
        x.resize(effectFrames(1.0));
        double phase = 0.0;
        for (size_t k = 0; k < x.size(); ++k) {
            const double within = std::fmod(t(k), 0.125) / 0.125;
            phase += kTwoPi * (2500.0 + 2000.0 * within) / kEffectRate;
            x[k] = std::sin(phase) * std::sin(std::numbers::pi * within);
        }
        break;
    }
    case 124: { // telephone ring: two tones warbling at 20 Hz
        x.resize(effectFrames(1.0));
        for (size_t k = 0; k < x.size(); ++k) {
            const double hz = std::fmod(t(k), 0.05) < 0.025 ? 1000.0 : 1200.0;
            x[k] = std::sin(kTwoPi * hz * t(k)) + 0.3 * std::sin(kTwoPi * 3.0 * hz * t(k));
        }
        break;
    }
    case 125: { // helicopter: the main rotor's blade slaps (11 a second), the turbine's whine
        x.resize(effectFrames(1.0));
        tLowPass low(500.0, kEffectRate), body(180.0, kEffectRate);
        tBandPass slap(700.0, 1.2, kEffectRate), tail(95.0, 4.0, kEffectRate);
        for (int round = 0; round < 2; ++round)
            for (size_t k = 0; k < x.size(); ++k) {
                const double since = std::fmod(t(k), 1.0 / 11.0);
                const double white = noise.bipolar();
                const double thump = 3.0 * body(low(white)) * (0.3 + std::exp(-since / 0.025));
                const double crack = slap(white) * std::exp(-since / 0.008);
                const double buzz = 0.5 * tail(white) + 0.02 * std::sin(kTwoPi * 1320.0 * t(k));
                x[k] = thump + crack + buzz;
            }
        break;
    }
    case 126: { // applause: many hands, each clap a short burst in a band of its own
        x.assign(effectFrames(2.0), 0.0);
        for (int clap = 0; clap < 500; ++clap) {
            const size_t at = noise.next() % x.size();
            const double centre = 900.0 + 1800.0 * (noise.next() / 4294967296.0);
            const double level = 0.4 + 0.6 * (noise.next() / 4294967296.0);
            tBandPass hand(centre, 1.2, kEffectRate);
            for (size_t k = 0; k < effectFrames(0.03); ++k)
                x[(at + k) % x.size()] += level * hand(noise.bipolar()) * std::exp(-t(k) / 0.006);
        }
        break;
    }
    default: { // gunshot: a crack and a boom, the boom dark as it rolls away
        x.resize(effectFrames(2.0));
        tLowPass low(1200.0, kEffectRate), boom(1400.0, kEffectRate), boom2(1400.0, kEffectRate);
        for (size_t k = 0; k < x.size(); ++k) {
            const double white = noise.bipolar();
            x[k] = 1.5 * low(white) * std::exp(-t(k) / 0.012) + boom2(boom(white)) * std::exp(-t(k) / 0.8);
        }
        looped = false;
        if (x.size() > 100)
            for (size_t k = x.size() - 100; k < x.size(); ++k)
                x[k] *= static_cast<double>(x.size() - 1 - k) / 99.0;
        break;
    }
    }
    return {static_cast<uint32_t>(kEffectRate), looped ? 1u : 0u, toFrames(x, kSoundSetPeak)};
}

// Parameter values from the units the shapes use.
float cubeRoot(double x) {
    return static_cast<float>(std::cbrt(std::clamp(x, 0.0, 1.0)));
}
float attackValue(double seconds) {
    return cubeRoot(seconds / 10.0);
}
float decayValue(double seconds) {
    return cubeRoot((seconds - 0.01) / 29.99);
}
float releaseValue(double seconds) {
    return cubeRoot((seconds - 0.01) / 19.99);
}
float cutoffValue(double hz) {
    return static_cast<float>(std::clamp(std::log2(std::max(hz - 19.0, 1.0)) / 14.286341167831864, 0.0, 1.0));
}

// The locals of a melody channel.
enum : int {
    localVolume = 20,
    localVoiceLimit = 22,
    localLFORate = 706,
    localLFOLevel = 709,
    localLFODelay = 710,
    localLFOAttack = 711,
    localOsc1Semitone = 714,
    localOsc2Semitone = 715,
    localOscMix = 718,
    localOscLFOAmount = 719,
    localFilterSlope = 720,
    localFilterCutoff = 721,
    localFilterResonance = 722,
    localFilterEnvA = 724,
    localFilterEnvD = 725,
    localFilterEnvS = 726,
    localFilterEnvR = 727,
    localFilterEnvAmount = 728,
    localFilterEnvVelAmount = 729,
    localFilterKbdTracking = 731,
    localAmpEnvA = 732,
    localAmpEnvD = 733,
    localAmpEnvS = 734,
    localAmpEnvR = 735,
    localAmpEnvVelAmount = 736,
};

// Where the loudness of every program is set: the RMS, over the first second of note 60 at
// velocity 127, of one side of the main pair. The level is set at the top velocity, where the
// velocity factor is 1 whatever a family's velocity amount: softer notes fall from there as the
// family's floor (velocityFloorDb) lets them, and velocity 100 lies 5.7 to 6.1 dB under it.
constexpr double kTargetRms = 0.0835; // about -21.6 dBFS
// The peak of that note for the programs set by their peak: about 2 dB over the peak of a typical
// held tone at the level above.
constexpr double kStrikePeak = 0.2505; // about -12 dBFS
// No note of a program from key 36 to 84 peaks higher at velocity 127: channel volume and
// expression at full add 2.1 dB, and that must stay under -6 dBFS.
constexpr double kHighestPeak = 0.343; // about -9.3 dBFS
// What the engine does to a sample at note 60, velocity 127 and the channel's defaults: the half
// of the centre pan, the 1/32,768 of the frames.
constexpr double kPlayGain = 0.5 / 32768.0;

// How soft a family's notes get: the level at velocity 0 against velocity 127, in dB, for the
// families of eight programs in order. Sampled sets fall about 24 dB to velocity 32 and 48 dB to
// velocity 8; the engine's velocity factor, flat near its floor and falling with the cube above,
// can come near one of the two but not both: a floor of -48 dB puts velocity 32 at -34 dB, one of
// -34 dB puts velocity 32 at -29 dB and velocity 8 at -34 dB. The pitched families keep velocity
// 32, where the soft passages of songs lie, within 5 dB of the sampled sets' and velocity 8 as low
// as that allows; the percussive family and the sound effects, whose loudness a player sets less
// by the stroke, fall less.
double velocityFloorDb(int program) {
    constexpr double floors[16] = {-34.0, -34.0, -34.0, -34.0, -34.0, -34.0, -34.0, -34.0,
                                   -34.0, -34.0, -34.0, -34.0, -34.0, -34.0, -30.0, -24.0};
    return floors[program / 8];
}

// A filter envelope opens less on soft notes, so that they sound darker as well as quieter: at
// velocity 0 it reaches this share of its reach at velocity 127.
constexpr double kFilterVelocityFloor = 0.5;

struct tLevel {
    double rms = 0.0, peak = 0.0; // of note 60
    double highest = 0.0;         // the largest peak of the keys a part plays, 36 .. 84
};

// The RMS and the peak over the first second of a note on the sample, under the amplifier
// envelope of the shape, as the engine would play it with a channel volume of unity; the filter is
// left out (the table's trims make up for it). A held loop counts with its loudest frame: a wave
// of the seashore breaks only seconds into the note.
tLevel estimatedLevel(const tSampleData& sample, int rootKey, const tShape& shape, int key = 60) {
    constexpr double outRate = 44100.0;
    const double step = sample.rate / outRate * std::pow(2.0, (key + shape.semitone - rootKey) / 12.0);
    const double frames = static_cast<double>(sample.frames.size());
    double position = 0.0, sum = 0.0, peak = 0.0;
    for (int k = 0; k < static_cast<int>(outRate); ++k) {
        const double t = k / outRate;
        double level = shape.attack > 0.0 && t < shape.attack ? t / shape.attack : 1.0;
        if (t >= shape.attack && shape.decay > 0.0) {
            const double x = std::max(0.0, 1.0 - (t - shape.attack) / shape.decay);
            level = shape.sustain + (1.0 - shape.sustain) * x * x;
        }
        if (position >= frames) {
            if (sample.loopStart == 0) break;
            const double loop = frames - (sample.loopStart - 1);
            while (position >= frames)
                position -= loop;
        }
        const double x = sample.frames[static_cast<size_t>(position)] * level;
        sum += x * x;
        peak = std::max(peak, std::fabs(x));
        position += step;
    }
    if (sample.loopStart > 0 && shape.sustain > 0.0)
        for (size_t k = sample.loopStart - 1; k < sample.frames.size(); ++k)
            peak = std::max(peak, std::fabs(sample.frames[k] * shape.sustain));
    return {std::sqrt(sum / outRate) * kPlayGain, peak * kPlayGain, peak * kPlayGain};
}

tPatchData::tChan melodyChan(int program, tLevel atUnity) {
    const tShape& s = programs()[program].shape;
    tPatchData::tChan chan = chanOf(0, kMelodyValues, kGmProgramNames[program]);
    setLocal(chan, localMode, 0.0f);
    setLocal(chan, localOn, 1.0f);
    setLocal(chan, localOsc1Wave, waveValue(kMelodyCategory, program + 1));
    setLocal(chan, localOsc2Wave, s.second != 0 ? waveValue(kMelodyCategory, program + 1) : 0.0f);
    setLocal(chan, localOsc1Semitone, static_cast<float>(s.semitone + 48) / 96.0f);
    setLocal(chan, localOsc2Semitone, static_cast<float>(s.second + 48) / 96.0f);
    setLocal(chan, localOscMix, s.second != 0 ? 0.42f : 0.5f);

    setLocal(chan, localAmpEnvA, attackValue(s.attack));
    setLocal(chan, localAmpEnvD, s.decay > 0.0 ? decayValue(s.decay) : 0.0f);
    setLocal(chan, localAmpEnvS, static_cast<float>(s.sustain));
    setLocal(chan, localAmpEnvR, releaseValue(s.release));
    setLocal(chan, localAmpEnvVelAmount, velocityAmountFor(velocityFloorDb(program)));

    // A filter set by the patch tracks the keyboard fully, so that every note has the same
    // brightness; without one the filter stays open.
    setLocal(chan, localFilterCutoff, s.cutoff > 0.0 ? cutoffValue(s.cutoff) : 1.0f);
    setLocal(chan, localFilterResonance, static_cast<float>(s.resonance));
    setLocal(chan, localFilterSlope, s.cutoff > 0.0 ? 1.0f : 0.0f);
    setLocal(chan, localFilterKbdTracking, s.cutoff > 0.0 ? 0.87f : 0.5f);
    // The shape's reach is that of velocity 100, where the pluck of a synth bass is heard as the
    // table sets it; the velocity factor of the envelope is 1 at 127.
    const float filterVelAmount = s.filterEnv > 0.0 ? static_cast<float>(1.0 - kFilterVelocityFloor) : 0.0f;
    const double at100 = filterVelAmount * (std::pow(100.0 / 127.0, 3.0) - 1.0) + 1.0;
    setLocal(chan, localFilterEnvAmount,
             static_cast<float>(0.5 + 0.5 * s.filterEnv / at100 / 14.286341167831864));
    setLocal(chan, localFilterEnvVelAmount, filterVelAmount);
    setLocal(chan, localFilterEnvA, 0.0f);
    setLocal(chan, localFilterEnvD, decayValue(s.filterDecay));
    setLocal(chan, localFilterEnvS, 0.0f);
    setLocal(chan, localFilterEnvR, releaseValue(s.release));

    // Vibrato: its depth in semitones is level^2 x amount^2 x 32 with the default amount.
    const double amount = 0.125;
    setLocal(chan, localLFOLevel,
             static_cast<float>(std::sqrt(s.vibrato / 100.0 / (amount * amount * 32.0))));
    setLocal(chan, localOscLFOAmount, static_cast<float>(amount));
    setLocal(chan, localLFORate, cubeRoot((5.5 - 0.01) / 49.99));
    setLocal(chan, localLFODelay, attackValue(s.vibratoDelay));
    setLocal(chan, localLFOAttack, attackValue(0.4));

    // The channel volume sets the loudness: 2 x volume^2 is the gain.
    const double trim = std::pow(10.0, s.trim / 20.0);
    const double peak = std::max(atUnity.peak, 1e-9);
    double wanted = std::min(kTargetRms * trim / std::max(atUnity.rms, 1e-9),
                             kHighestPeak / std::max(atUnity.highest, peak));
    if (s.byPeak) wanted = std::min(wanted, kStrikePeak * trim / peak);
    // Every program leaves the same room for songs where many parts sound at once.
    wanted *= std::pow(10.0, kGmSongHeadroomDb / 20.0);
    setLocal(chan, localVolume, static_cast<float>(std::min(1.0, std::sqrt(wanted / 2.0))));
    return chan;
}

struct tMelodySet {
    std::vector<tSampleData> tones[3], effects;
    std::vector<tWavetableData> waves;
    std::vector<tPatchData> patches;
};

tMelodySet melodySet() {
    tMelodySet set;
    for (int program = 0; program < 128; ++program) {
        // Each program draws from a noise of its own: a change to one program's partials leaves
        // the phases, and so the peaks and levels, of the others as they were.
        tNoise noise(0x47654D69u ^ (0x9E3779B9u * static_cast<uint32_t>(program + 1)));
        tWavetableData wave{kGmProgramNames[program], 1, {}};
        tLevel level;
        if (program >= kFirstEffect) {
            set.effects.push_back(effectSample(program, noise));
            const int16_t index = static_cast<int16_t>(set.effects.size() - 1);
            wave.regions.push_back({kEffectBank, index, 60, 127});
            level = estimatedLevel(set.effects.back(), 60, programs()[program].shape);
            for (const int key : {36, 48, 72, 84})
                level.highest =
                    std::max(level.highest,
                             estimatedLevel(set.effects.back(), 60, programs()[program].shape, key).peak);
        } else {
            const int bank = program / kProgramsPerToneBank;
            std::vector<tSampleData>& tones = set.tones[bank];
            std::vector<tSampleData> samples = toneSamples(programs()[program].tone, noise);
            for (int region = 0; region < kToneRegions; ++region) {
                tones.push_back(std::move(samples[region]));
                const auto index = static_cast<int16_t>(tones.size() - 1);
                const auto root = static_cast<int16_t>(toneRegionRoot(region));
                wave.regions.push_back(
                    {kToneBanks[bank], index, root, static_cast<int16_t>(toneRegionTop(region))});
                for (const int key : {36, 48, 60, 72, 84})
                    if (toneRegionTop(region) >= key && (region == 0 || toneRegionTop(region - 1) < key)) {
                        const tLevel at = estimatedLevel(tones.back(), root, programs()[program].shape, key);
                        if (key == 60) level = {at.rms, at.peak, level.highest};
                        level.highest = std::max(level.highest, at.peak);
                    }
            }
        }
        if (programs()[program].shape.second != 0) { // two waves at 0.42 and 0.58
            level.rms *= 0.75;
            level.peak *= 0.75;
            level.highest *= 0.75;
        }
        set.waves.push_back(std::move(wave));
        set.patches.push_back({kGmProgramNames[program], 1, {melodyChan(program, level)}, patchGlobals()});
    }
    return set;
}

} // namespace

std::vector<tSoundSetFile> gmSoundSetFiles() {
    tMelodySet melody = melodySet();
    std::vector<tDrumSound> drums = gmDrumSounds();
    std::vector<tSampleData> drumSamples;
    std::vector<tWavetableData> drumWaves;
    for (size_t i = 0; i < drums.size(); ++i) {
        drumSamples.push_back(std::move(drums[i].sample));
        drumWaves.push_back({drums[i].name, 0, {{kDrumBank, static_cast<int16_t>(i), 60, 127}}});
    }
    std::vector<tPatchData> kits;
    for (int kit = 0; kit < 8; ++kit)
        kits.push_back({kGmKitNames[kit], 1, {gmKitChan(kit, kDrumCategory)}, patchGlobals()});

    // The General MIDI default: piano everywhere, the standard kit on channel 10.
    tPatchData start{"Start", 2, {}, patchGlobals()};
    for (int ch = 0; ch < 16; ++ch)
        start.chans.push_back(ch == 9 ? kits[0].chans[0] : melody.patches[0].chans[0]);

    return {
        {"000 Basic.smp", sampleBankImage(melody.tones[0])},
        {"003 Tones.smp", sampleBankImage(melody.tones[1])},
        {"004 Tones.smp", sampleBankImage(melody.tones[2])},
        {"001 Effects.smp", sampleBankImage(melody.effects)},
        {"002 Drums.smp", sampleBankImage(drumSamples)},
        {"000 Basic Waves.wvt", wavetableBankImage(kWavetableMelody, melody.waves)},
        {"001 Drums.wvt", wavetableBankImage(kWavetableDrum, drumWaves)},
        {"000 Melody.pth", patchBankImage(melody.patches)},
        {"001 Drum Kits.pth", patchBankImage(kits)},
        {"050 Start.pth", patchBankImage({start})},
    };
}

int writeGmSoundSet(const std::string& folder, std::string* failedFile) {
    // A folder that cannot be made fails before the set is computed, which takes a while.
    kavoDirectoryMake(folder.c_str(), true);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        if (failedFile) *failedFile = "000 Basic.smp";
        return ENOTDIR;
    }
    return writeSoundSetFiles(folder, gmSoundSetFiles(), failedFile);
}
