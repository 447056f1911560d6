#include "dsp/lookupTables.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace {

// Choices the rest of the system leaves open (only their kind matters to it):
// note 69 sounds at 440 Hz (the oscillators divide by a sample's root-key entry, so the
// reference cancels out); velocity rows 2 and 4 bend with exponent 1.5, between linear and the
// e-curve of rows 1 and 5; the S-curves of rows 0 and 6 use 2; the envelope curve is quadratic.
constexpr double kReferencePitch = 440.0;
constexpr int kReferenceNote = 69;
constexpr double kVelocityExponent = 1.5;
constexpr double kVelocitySExponent = 2.0;
constexpr double kEnvelopeExponent = 2.0;

float noise[1024];
float noteFreq[128];
float semitone[256];
float finetone[8192];
float finetone100[100];
float sineWave[260];
float envelope[260];
tCubicTerms envelopeTerms[256];
float velocity[7][128];

void buildNoise() {
    uint32_t x = 1;
    for (float& entry : noise) {
        x = x * 1234567u + 890123u;
        entry = std::bit_cast<float>((x & 0x807F0000u) | 0x1E000000u) * 10000.0f;
    }
}

// Fills table[k] = ratio^k by repeated multiplication. The product is kept in 64 bits: in 32-bit
// floats the rounding of 8,000 steps adds up to about a third of a cent at the top of the range.
template <int N> void buildPowers(float (&table)[N], double ratio) {
    double value = 1.0;
    for (float& entry : table) {
        entry = static_cast<float>(value);
        value *= ratio;
    }
}

void buildPitchTables() {
    for (int k = 0; k < 128; ++k)
        noteFreq[k] = static_cast<float>(kReferencePitch * std::exp2((k - kReferenceNote) / 12.0));
    for (int k = 0; k < 256; ++k)
        semitone[k] = static_cast<float>(std::exp2(k / 12.0));
    buildPowers(finetone, 1.0000070510826038);
    buildPowers(finetone100, 1.0005777895065548);
}

void buildSine() {
    for (int i = 0; i <= 255; ++i)
        sineWave[1 + i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / 255.0));
    sineWave[0] = sineWave[256];
    sineWave[257] = sineWave[1];
    sineWave[258] = sineWave[2];
}

// Rows are built in an order where every mirror or derived row finds its source complete.
void buildVelocityCurves() {
    float(&row0)[128] = velocity[0];
    float(&row6)[128] = velocity[6];
    for (int v = 0; v < 128; ++v) {
        velocity[3][v] = static_cast<float>(v);
        velocity[5][v] = static_cast<float>(127.0 * std::pow(v / 127.0, std::numbers::e));
        velocity[4][v] = static_cast<float>(127.0 * std::pow(v / 127.0, kVelocityExponent));
    }
    for (int v = 0; v < 128; ++v) {
        velocity[1][v] = 127.0f - velocity[5][127 - v];
        velocity[2][v] = 127.0f - velocity[4][127 - v];
    }
    row6[0] = 0.0f;
    for (int v = 1; v <= 64; ++v)
        row6[v] = static_cast<float>(64.0 * std::pow(v / 64.0, kVelocitySExponent));
    for (int v = 65; v <= 127; ++v)
        row6[v] = 127.0f - row6[128 - v];
    for (int v = 64; v <= 127; ++v)
        row0[v] = row6[v - 64] + 63.5f;
    for (int v = 1; v <= 63; ++v)
        row0[v] = 127.0f - row0[128 - v];
    for (float(&row)[128] : velocity) {
        row[0] = 0.0f;
        row[127] = 127.0f;
    }
}

void buildEnvelopeCurve() {
    envelope[0] = 0.0f;
    envelope[1] = 0.0f;
    for (int i = 2; i <= 255; ++i)
        envelope[i] = static_cast<float>(std::pow((i - 1) / 256.0, kEnvelopeExponent));
    envelope[256] = 1.0f;
    envelope[257] = 1.0f;
    envelope[258] = 1.0f;
    for (int k = 0; k < 256; ++k)
        envelopeTerms[k] = catmullRomTerms(envelope[k], envelope[k + 1], envelope[k + 2], envelope[k + 3]);
}

} // namespace

const float (&antiDenormalWN)[1024] = noise;
const float (&noteFreqTable)[128] = noteFreq;
const float (&semitoneTable)[256] = semitone;
const float (&finetoneTable)[8192] = finetone;
const float (&finetoneTable100)[100] = finetone100;
const float (&lfoSineWave)[260] = sineWave;
const float (&curveEnvelope)[260] = envelope;
const tCubicTerms (&curveEnvelopeTerms)[256] = envelopeTerms;
const float (&curveVelocity)[7][128] = velocity;

void buildLookupTables() {
    buildNoise();
    buildPitchTables();
    buildSine();
    buildVelocityCurves();
    buildEnvelopeCurve();
}
