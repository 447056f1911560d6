#pragma once

// Process-wide tables shared by the engine, the effects and the editor. The computed ones are
// built once by buildLookupTables() before any instance renders, and only read afterwards: they
// are exposed as read-only views of storage that only the builder writes.

#include <bit>
#include <cstdint>

// Tiny noise of magnitude about 1e-16 with random signs. Every bus buffer starts from it instead
// of zeros, which keeps recursive filters out of denormal numbers.
extern const float (&antiDenormalWN)[1024];
// The floor below which a bus, a channel or an effect's memory counts as silent: far above the
// noise (and the noise times any gain the mix gives it), far below anything audible (-200 dB).
// What lies below it may rest: nothing under it reaches an output in a way anyone can hear.
inline constexpr float silenceFloor = 1e-10f;
// True when every sample of the `count` samples lies below the floor; a value that is not a
// number counts as sound.
inline bool belowSilenceFloor(const float* samples, int count) {
    // Compared as bits, every sample without an early way out, so that the loop runs in vector
    // lanes: the idle channels and the resting send effects ask this of every sub-block. Without
    // its sign, a float's bits order as its magnitude does, and those of infinity and of every
    // value that is not a number lie above the floor's.
    constexpr uint32_t floorBits = std::bit_cast<uint32_t>(silenceFloor);
    uint32_t loud = 0;
    for (int k = 0; k < count; ++k)
        loud |= static_cast<uint32_t>((std::bit_cast<uint32_t>(samples[k]) & 0x7FFFFFFFu) >= floorBits);
    return loud == 0;
}

// Pitch of each MIDI note in 12-tone equal temperament. Only ratios of two entries are used.
extern const float (&noteFreqTable)[128];
// semitoneTable[k] = 2^(k / 12).
extern const float (&semitoneTable)[256];
// finetoneTable[k] = 2^(k / 98,304): steps of 1/8,192 semitone.
extern const float (&finetoneTable)[8192];
// finetoneTable100[k] = 2^(k / 1,200): cents.
extern const float (&finetoneTable100)[100];
// One sine period of 255 steps: entry 1 + p is the value at step p (p = 0..255, so entries 1
// and 256 are both sin 0). Guards: entry 0 repeats entry 256, entries 257 and 258 repeat 1 and 2,
// so a reader may look one entry before and two after the period.
extern const float (&lfoSineWave)[260];
// Envelope shape over positions 0..255, 0 at entries 0 and 1, 1.0 at entries 256..258.
extern const float (&curveEnvelope)[260];

// The terms of a Catmull-Rom cubic through q0..q3, which runs from q1 (t = 0) to q2 (t = 1): its
// value at t is q1 + 0.5 t (c1 + t (c2 + t c3)).
struct tCubicTerms {
    float q1;
    float c1;
    float c2;
    float c3;
};
inline tCubicTerms catmullRomTerms(float q0, float q1, float q2, float q3) {
    return {q1, q2 - q0, 2.0f * q0 - 5.0f * q1 + 4.0f * q2 - q3, 3.0f * (q1 - q2) + q3 - q0};
}
inline float cubicAt(const tCubicTerms& c, float t) {
    return c.q1 + 0.5f * t * (c.c1 + t * (c.c2 + t * c.c3));
}
// Entry k: the terms of the envelope curve's cubic about position k (entries k..k + 3), k = 0..255.
// Read by every envelope in its decay or release once per sub-block, so the terms that depend on
// the entries alone are formed once, here, rather than at every read.
extern const tCubicTerms (&curveEnvelopeTerms)[256];
// Seven velocity curves, input velocity 0..127 to output 0..127; row 3 is linear.
extern const float (&curveVelocity)[7][128];

// Builds every computed table, in the order noise, pitch, sine, velocity curves, envelope curve.
// Called by the first instance before anything reads the tables; calling it again rebuilds the
// same values.
void buildLookupTables();

// Sequencer step lengths in quarter notes: index "Seq.Rate", plus 8 for triplets.
inline constexpr double seqRateTime[16] = {4,       2,        1,        0.5,     0.25,    0.125,
                                           0.0625,  0.03125,  8.0 / 3,  4.0 / 3, 2.0 / 3, 1.0 / 3,
                                           1.0 / 6, 1.0 / 12, 1.0 / 24, 1.0 / 48};

// Arpeggiator step lengths in quarter notes: dotted, straight, then triplet values.
inline constexpr double arpRateTime[18] = {6,       3,       1.5,     0.75,    0.375,   0.1875,
                                           4,       2,       1,       0.5,     0.25,    0.125,
                                           8.0 / 3, 4.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 12};

// LFO periods in quarter notes for tempo sync, from "8/1" down to "1/32T".
inline constexpr double lfoRateTime[27] = {32,      24,       64.0 / 3, 16,      12,      32.0 / 3, 8,
                                           6,       16.0 / 3, 4,        3,       8.0 / 3, 2,        1.5,
                                           4.0 / 3, 1,        0.75,     2.0 / 3, 0.5,     0.375,    1.0 / 3,
                                           0.25,    0.1875,   1.0 / 6,  0.125,   0.09375, 1.0 / 12};

// Per arpeggiator pattern, how many notes one turn repeats.
inline constexpr int32_t lenArpPattern[8] = {0, 0, 1, 2, 1, 2, 0, 0};

// Cent offsets of the preset tuning scales, pitch classes C..B.
inline constexpr int32_t tuningScalePresets[8][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                   // Equal Temperament
    {0, -6, -4, -22, -8, -25, -12, -2, -10, -6, -25, -10},  // Well Temperament Vallotti-Young
    {0, -6, -8, -22, -10, -25, -12, -4, -10, -12, -25, -8}, // Well Temperament Werckmeister III
    {0, -14, -8, 12, -16, 4, -22, -4, -29, -12, -2, -18},   // Meantone Scale
    {0, 12, 4, 16, -14, -2, -10, 2, 14, -26, -4, -12},      // Pure Temperament C Major
    {0, -29, -18, 16, -14, -2, -10, 2, 14, -26, -4, -12},   // Pure Temperament C Minor
    {0, 50, 0, 0, -50, 0, 0, 0, -50, 0, 0, -50},            // Arabic Scale
    {0, 17, 4, 1, 8, -2, 12, 2, 14, 6, -2, 10},             // Pythagorean Tuning
};
