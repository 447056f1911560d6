// The drum sounds of the General MIDI set and its eight kits. Every sound is a one-shot computed
// by a usual recipe: kicks and toms a sine whose pitch falls onto the drum's own, with the
// membrane's higher modes and a click; snares the head's modes under noise; hi-hats and cymbals a
// bank of square waves at unrelated frequencies, with noise, band-limited to where the metal
// sounds; bells, blocks and claves a few decaying modes; shakers noise in bursts; scrapers a train
// of clicks through a gourd's resonances.
#include "tools/soundset/gmSoundSet.h"

#include "instrument/state/paramSpace.h"
#include "tools/soundset/gmTones.h"
#include "tools/soundset/synthParts.h"

#include <functional>
#include <map>

namespace {

constexpr double kRate = 32000.0;
constexpr double kTailFade = 0.01; // seconds: every one-shot ends in exactly 0

using tSignal = std::vector<double>;

size_t framesOf(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}

double timeOf(size_t k) {
    return static_cast<double>(k) / kRate;
}

tSampleData oneShot(tSignal signal) {
    fadeOutTail(signal, framesOf(kTailFade));
    return {static_cast<uint32_t>(kRate), 0, toFrames(signal, kSoundSetPeak)};
}

// A membrane: modes at the ratios of a struck drum head, their pitch falling from `bend` times
// the tuned one within the first tens of milliseconds, and a click of low-passed noise.
struct tMembrane {
    double hz;
    double decay;      // seconds to 1/e of the fundamental
    double bend = 0.5; // the pitch starts this much higher (0.5 = a fifth and more)
    double bendTime = 0.03;
    double overtones = 0.35; // level of the higher modes
    double click = 0.3;
    double clickHz = 4000.0;
    double seconds = 0.0; // length; 0 = five decays
};

tSignal membrane(const tMembrane& m, tNoise& noise) {
    constexpr double ratios[4] = {1.0, 1.59, 2.14, 2.65};
    constexpr double weights[4] = {1.0, 0.6, 0.4, 0.25};
    tSignal out(framesOf(m.seconds > 0.0 ? m.seconds : 5.0 * m.decay));
    double phase[4] = {};
    tLowPass low(m.clickHz, kRate);
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        const double glide = 1.0 + m.bend * std::exp(-t / m.bendTime);
        double x = 0.0;
        for (int i = 0; i < 4; ++i) {
            const double level = i == 0 ? 1.0 : m.overtones * weights[i];
            x += level * std::sin(phase[i]) * std::exp(-t * (1.0 + i) / m.decay);
            phase[i] += kTwoPi * m.hz * ratios[i] * glide / kRate;
        }
        out[k] = x + m.click * low(noise.bipolar()) * std::exp(-t / 0.003);
    }
    return out;
}

// A snare: the head's modes, which give the drum its body below 1 kHz, under a burst of noise
// from the wires, their snap.
struct tSnare {
    double hz = 185.0;
    double toneDecay = 0.09;
    double noiseDecay = 0.12;
    double noiseLow = 1500.0;  // the noise's high-pass corner
    double noiseHigh = 8000.0; // and its two-pole low-pass
    double noise = 0.8;
    double seconds = 0.6;
    double swell = 0.0; // seconds the noise takes to rise (brushes)
    double tone = 0.8;  // level of the head's modes
};

tSignal snare(const tSnare& s, tNoise& noise) {
    // The head's modes at the ratios of a membrane, the higher ones dying faster.
    constexpr tMode head[4] = {{1.0, 1.0, 1.0}, {1.68, 0.5, 1.0}, {2.28, 0.35, 0.6}, {2.92, 0.25, 0.45}};
    tSignal out(framesOf(s.seconds));
    tHighPass high(s.noiseLow, kRate);
    tLowPass low1(s.noiseHigh, kRate);
    tLowPass low2(s.noiseHigh, kRate);
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        double tone = 0.0;
        for (const tMode& mode : head)
            tone += mode.amp * std::sin(kTwoPi * s.hz * mode.ratio * t) *
                    std::exp(-t / (s.toneDecay * mode.decay));
        const double rise = s.swell > 0.0 ? 1.0 - std::exp(-t / s.swell) : 1.0;
        out[k] =
            s.tone * tone + s.noise * rise * low2(low1(high(noise.bipolar()))) * std::exp(-t / s.noiseDecay);
    }
    return out;
}

// Hi-hats and cymbals: six square waves at unrelated frequencies make the metal's dense spectrum;
// high-passed, with noise, under an exponential decay.
struct tMetal {
    double base = 330.0;
    double decay = 0.05;
    double highPass = 7000.0;
    double noise = 0.5;
    double seconds = 0.0; // 0 = five decays
    double attack = 0.0;  // seconds of rise (a cymbal swells a little)
    double lowPass = 0.0; // Hz of a two-pole low-pass over it all; 0 = none
    double hold = 0.0;    // seconds the decay waits: an open hat's two cymbals wash on, then die
};

tSignal metal(const tMetal& m, tNoise& noise) {
    constexpr double ratios[6] = {1.0, 1.3420, 1.2312, 1.6532, 1.9523, 2.1523};
    tSignal out(framesOf(m.seconds > 0.0 ? m.seconds : 5.0 * m.decay));
    tHighPass high1(m.highPass, kRate);
    tHighPass high2(m.highPass, kRate);
    tLowPass low1(m.lowPass, kRate);
    tLowPass low2(m.lowPass, kRate);
    double phase[6] = {};
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        double x = 0.0;
        for (int i = 0; i < 6; ++i) {
            x += std::sin(phase[i]) >= 0.0 ? 1.0 : -1.0;
            phase[i] = std::fmod(phase[i] + kTwoPi * m.base * ratios[i] / kRate, kTwoPi);
        }
        const double rise = m.attack > 0.0 ? 1.0 - std::exp(-t / m.attack) : 1.0;
        double y = high2(high1(x / 6.0 + m.noise * noise.bipolar()));
        if (m.lowPass > 0.0) y = low2(low1(y));
        out[k] = y * rise * std::exp(-std::max(0.0, t - m.hold) / m.decay);
    }
    return out;
}

// A few modes with their own decays, and a click: blocks, claves, bells, triangles.
struct tModal {
    std::vector<tMode> modes; // ratio to hz, amplitude, decay in seconds
    double hz;
    double click = 0.2;
    double seconds = 0.0; // 0 = five decays of the longest mode
};

tSignal modal(const tModal& m, tNoise& noise) {
    double longest = 0.0;
    for (const tMode& mode : m.modes)
        longest = std::max(longest, mode.decay);
    tSignal out(framesOf(m.seconds > 0.0 ? m.seconds : 5.0 * longest));
    tHighPass high(1000.0, kRate);
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        double x = 0.0;
        for (const tMode& mode : m.modes)
            x += mode.amp * std::sin(kTwoPi * m.hz * mode.ratio * t) * std::exp(-t / mode.decay);
        out[k] = x + m.click * high(noise.bipolar()) * std::exp(-t / 0.002);
    }
    return out;
}

// Band noise in bursts: `count` bursts `gap` seconds apart, each falling with `decay`, the whole
// under an envelope that falls with `tail`.
struct tBursts {
    double low, high; // band corners in Hz
    int count = 1;
    double gap = 0.0;
    double decay = 0.05;
    double tail = 0.0; // 0 = no overall fall
    double seconds = 0.3;
    double attack = 0.0; // rise of each burst (shakers)
};

tSignal bursts(const tBursts& b, tNoise& noise) {
    tSignal out(framesOf(b.seconds));
    tHighPass high1(b.low, kRate);
    tHighPass high2(b.low, kRate);
    tLowPass low(b.high, kRate);
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        const int n = b.gap > 0.0 ? std::min(b.count - 1, static_cast<int>(t / b.gap)) : 0;
        const double since = t - n * b.gap;
        const double rise = b.attack > 0.0 ? std::min(1.0, since / b.attack) : 1.0;
        const double level = rise * std::exp(-since / b.decay) * (b.tail > 0.0 ? std::exp(-t / b.tail) : 1.0);
        out[k] = level * low(high2(high1(noise.bipolar())));
    }
    return out;
}

// A tone gliding between two pitches, with vibrato and a little breath: whistles and cuicas.
struct tGlide {
    double fromHz, toHz;
    double seconds;
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0; // fraction of the pitch
    double breath = 0.1;
    double harmonic2 = 0.2;
    double harmonic3 = 0.0; // a friction drum's membrane sings with more overtones than a whistle
};

tSignal glide(const tGlide& g, tNoise& noise) {
    tSignal out(framesOf(g.seconds));
    double phase = 0.0;
    tHighPass high(2000.0, kRate);
    const double ramp = 0.01;
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        const double x = t / g.seconds;
        const double hz = (g.fromHz + (g.toHz - g.fromHz) * x) *
                          (1.0 + g.vibratoDepth * std::sin(kTwoPi * g.vibratoHz * t));
        const double envelope = std::min(1.0, t / ramp) * std::min(1.0, (g.seconds - t) / (3.0 * ramp) + 0.3);
        out[k] = envelope * (std::sin(phase) + g.harmonic2 * std::sin(2.0 * phase) +
                             g.harmonic3 * std::sin(3.0 * phase) + g.breath * high(noise.bipolar()));
        phase += kTwoPi * hz / kRate;
    }
    return out;
}

// A scrape of a stick down a notched gourd: every ridge it crosses a click that rings the gourd's
// woody resonances, the ridges crossed faster and harder mid-stroke (the guiro).
tSignal scrape(double seconds, double ridgesPerSecond, tNoise& noise) {
    tSignal out(framesOf(seconds));
    tBandPass wood(2300.0, 4.0, kRate);
    tBandPass bright(4600.0, 3.0, kRate);
    double ridge = 1.0;
    for (size_t k = 0; k < out.size(); ++k) {
        const double x = timeOf(k) / seconds;
        const double stroke = std::sin(std::numbers::pi * std::min(1.0, x));
        ridge += ridgesPerSecond * (0.7 + 0.6 * stroke) / kRate;
        const double since = (ridge - std::floor(ridge)) / ridgesPerSecond;
        const double click = noise.bipolar() * std::exp(-since / 0.0015);
        out[k] = stroke * (wood(click) + 0.5 * bright(click));
    }
    return out;
}

// Two signals added, the longer's length.
tSignal mixed(tSignal a, const tSignal& b) {
    a.resize(std::max(a.size(), b.size()), 0.0);
    for (size_t k = 0; k < b.size(); ++k)
        a[k] += b[k];
    return a;
}

// The kick's usual recipe: a sine sweeping down onto its pitch, and a click.
tSignal kick(double fromHz, double toHz, double sweep, double decay, double click, tNoise& noise) {
    tSignal out(framesOf(4.0 * decay + 0.05));
    double phase = 0.0;
    tLowPass low(3000.0, kRate);
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        const double body = std::sin(phase) * std::exp(-t / decay);
        out[k] = body + click * low(noise.bipolar()) * std::exp(-t / 0.004);
        phase += kTwoPi * (toHz + (fromHz - toHz) * std::exp(-t / sweep)) / kRate;
    }
    return out;
}

// A rattle: a train of metallic ticks that falls away (the vibraslap).
tSignal rattle(tNoise& noise) {
    tSignal out(framesOf(1.0));
    tHighPass high(2500.0, kRate);
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        const double tick = std::exp(-std::fmod(t, 1.0 / 28.0) / 0.004);
        out[k] = tick * std::exp(-t / 0.3) * (high(noise.bipolar()) + 0.6 * std::sin(kTwoPi * 3100.0 * t));
    }
    return out;
}

// A scratch: a noise band whose centre moves forth and back.
tSignal scratch(tNoise& noise) {
    tSignal out(framesOf(0.35));
    tLowPass low1(400.0, kRate);
    double phase = 0.0;
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        const double hz = 300.0 + 900.0 * std::sin(std::numbers::pi * t / 0.35);
        phase += kTwoPi * hz / kRate;
        out[k] =
            (std::sin(phase) * 0.6 + low1(noise.bipolar()) * 2.0) * std::sin(std::numbers::pi * t / 0.35);
    }
    return out;
}

// A scratch of a record pushed or pulled under the needle: a noise band and a tone whose centre
// slides from one pitch to another and back a little, under a rise and fall.
tSignal scratchStroke(double fromHz, double toHz, double seconds, tNoise& noise) {
    tSignal out(framesOf(seconds));
    tLowPass low(500.0, kRate);
    double phase = 0.0;
    for (size_t k = 0; k < out.size(); ++k) {
        const double x = timeOf(k) / seconds;
        const double hz =
            fromHz + (toHz - fromHz) * std::sin(0.5 * std::numbers::pi * std::min(1.0, 1.4 * x));
        phase += kTwoPi * hz / kRate;
        out[k] = (0.6 * std::sin(phase) + 2.0 * low(noise.bipolar())) * std::sin(std::numbers::pi * x);
    }
    return out;
}

// A square wave of a few cycles under a fast fall: the drum machine's square click.
tSignal squareClick(double hz, double decay) {
    tSignal out(framesOf(8.0 * decay));
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        out[k] = (std::sin(kTwoPi * hz * t) >= 0.0 ? 1.0 : -1.0) * std::exp(-t / decay);
    }
    return out;
}

// Hits of one modal sound at the given times with the given levels, summed: castanets (two
// shells), jingle bells (the jingles strike again as the stick shakes) and the bell tree (small
// bells struck one after another down the tree).
struct tStrike {
    double at, level, hz;
};

tSignal strikes(const std::vector<tStrike>& hits, const tModal& sound, double seconds, tNoise& noise) {
    tSignal out(framesOf(seconds), 0.0);
    for (const tStrike& hit : hits) {
        tModal one = sound;
        one.hz = hit.hz;
        const tSignal ring = modal(one, noise);
        const size_t at = framesOf(hit.at);
        for (size_t k = 0; k < ring.size() && at + k < out.size(); ++k)
            out[at + k] += hit.level * ring[k];
    }
    return out;
}

tSignal jingles(tNoise& noise) {
    // Pairs of thin discs ring high and inharmonic; the shake strikes them four times.
    const tModal jingle{{{1.0, 1.0, 0.12}, {1.46, 0.8, 0.1}, {2.31, 0.6, 0.07}, {3.17, 0.4, 0.05}}, 0.0, 0.4};
    std::vector<tStrike> hits;
    const double hz[3] = {3400.0, 4150.0, 5050.0};
    for (int shake = 0; shake < 4; ++shake)
        for (int j = 0; j < 3; ++j)
            hits.push_back({0.035 * shake + 0.004 * j, std::pow(0.6, shake) * (1.0 - 0.2 * j), hz[j]});
    return strikes(hits, jingle, 0.8, noise);
}

tSignal bellTree(tNoise& noise) {
    // Twelve nested bells from the smallest down, 45 ms apart.
    const tModal bell{{{1.0, 1.0, 0.5}, {2.65, 0.5, 0.3}, {4.9, 0.25, 0.15}}, 0.0, 0.15};
    std::vector<tStrike> hits;
    for (int b = 0; b < 12; ++b)
        hits.push_back({0.045 * b, 1.0 - 0.03 * b, 5200.0 * std::pow(0.9, b)});
    return strikes(hits, bell, 2.4, noise);
}

tSignal castanets(tNoise& noise) {
    const tModal shell{{{1.0, 1.0, 0.012}, {2.2, 0.6, 0.007}, {3.9, 0.3, 0.004}}, 0.0, 0.6};
    return strikes({{0.0, 1.0, 2300.0}, {0.022, 0.8, 2450.0}}, shell, 0.15, noise);
}

struct tSoundMaker {
    const char* name;
    double natural; // seconds the instrument rings, to 40 dB under its peak
    std::function<tSignal(tNoise&)> make;
};

tSignal swept(double fromHz, double toHz, double seconds, double decay) {
    tSignal out(framesOf(seconds));
    double phase = 0.0;
    for (size_t k = 0; k < out.size(); ++k) {
        const double t = timeOf(k);
        out[k] = (std::sin(phase) + 0.3 * std::sin(3.0 * phase)) * std::exp(-t / decay);
        phase += kTwoPi * (toHz + (fromHz - toHz) * std::exp(-t / (seconds / 4.0))) / kRate;
    }
    return out;
}

// Every drum sound, in the order of the drum wavetables, with the time its instrument rings. The
// first 47 are the standard kit on keys 35 to 81; then the sounds the other kits change, and last
// the sounds of the extended keys 27 to 34 and 82 to 87 (added last, so that the wave numbers of
// the others stay). A name is the one the drum page writes on the pad that plays the sound, in
// the pad's short place: a name that does not fit whole would end in an ellipsis there, and two
// sounds of one kind would read alike ("Crash 1", not "Crash Cymbal 1").
const std::vector<tSoundMaker>& soundMakers() {
    static const std::vector<tSoundMaker> makers = {
        {"Kick 2", 0.4, [](tNoise& n) { return kick(110.0, 46.0, 0.035, 0.16, 0.4, n); }},
        {"Kick 1", 0.4, [](tNoise& n) { return kick(150.0, 52.0, 0.03, 0.13, 0.6, n); }},
        {"Side Stick", 0.12,
         [](tNoise& n) {
             // The stick's shaft on the rim: a hard wooden click, and the head and wires it
             // sets going under it.
             return mixed(modal({{{1.0, 1.0, 0.014}, {1.47, 0.7, 0.01}, {2.3, 0.4, 0.006}}, 1700.0, 0.6}, n),
                          snare({.hz = 390.0,
                                 .toneDecay = 0.025,
                                 .noiseDecay = 0.04,
                                 .noiseLow = 2000.0,
                                 .noise = 0.2,
                                 .seconds = 0.15,
                                 .tone = 0.5},
                                n));
         }},
        {"Snare 1", 0.4, [](tNoise& n) { return snare({}, n); }},
        {"Hand Clap", 0.25,
         [](tNoise& n) {
             return bursts({900.0, 5000.0, 4, 0.011, 0.02, 0.0, 0.3}, n);
         }},
        {"Snare 2", 0.35,
         [](tNoise& n) {
             return snare({.hz = 225.0,
                           .toneDecay = 0.07,
                           .noiseDecay = 0.11,
                           .noiseLow = 2200.0,
                           .noiseHigh = 9000.0,
                           .seconds = 0.45},
                          n);
         }},
        {"Floor Tom L", 0.75, [](tNoise& n) { return membrane({.hz = 80.0, .decay = 0.32}, n); }},
        {"Closed Hat", 0.15, [](tNoise& n) { return metal({.decay = 0.028}, n); }},
        {"Floor Tom H", 0.7, [](tNoise& n) { return membrane({.hz = 95.0, .decay = 0.3}, n); }},
        {"Pedal Hat", 0.22,
         [](tNoise& n) { return metal({.decay = 0.045, .highPass = 6000.0, .noise = 0.3}, n); }},
        {"Low Tom", 0.65, [](tNoise& n) { return membrane({.hz = 110.0, .decay = 0.27}, n); }},
        {"Open Hat", 0.9,
         [](tNoise& n) {
             return metal({.decay = 0.12,
                           .highPass = 2000.0,
                           .noise = 0.6,
                           .seconds = 1.5,
                           .lowPass = 5000.0,
                           .hold = 0.25},
                          n);
         }},
        {"Lo-Mid Tom", 0.6, [](tNoise& n) { return membrane({.hz = 128.0, .decay = 0.25}, n); }},
        {"Hi-Mid Tom", 0.55, [](tNoise& n) { return membrane({.hz = 146.0, .decay = 0.23}, n); }},
        {"Crash 1", 2.8,
         [](tNoise& n) {
             return metal({.base = 400.0,
                           .decay = 0.75,
                           .highPass = 1500.0,
                           .noise = 0.6,
                           .seconds = 2.6,
                           .attack = 0.002,
                           .lowPass = 6000.0},
                          n);
         }},
        {"High Tom", 0.5, [](tNoise& n) { return membrane({.hz = 170.0, .decay = 0.2}, n); }},
        {"Ride 1", 2.6,
         [](tNoise& n) {
             return metal({.base = 520.0,
                           .decay = 0.7,
                           .highPass = 2000.0,
                           .noise = 0.25,
                           .seconds = 2.5,
                           .lowPass = 6500.0},
                          n);
         }},
        {"China Cym", 2.0,
         [](tNoise& n) {
             return metal({.base = 290.0,
                           .decay = 0.5,
                           .highPass = 900.0,
                           .noise = 1.2,
                           .seconds = 2.0,
                           .lowPass = 6500.0},
                          n);
         }},
        {"Ride Bell", 2.2,
         [](tNoise& n) {
             return modal(
                 {{{1.0, 1.0, 0.6}, {2.05, 0.6, 0.45}, {2.9, 0.5, 0.35}, {4.4, 0.3, 0.25}}, 780.0, 0.3}, n);
         }},
        {"Tambourine", 0.32,
         [](tNoise& n) {
             return metal({.base = 1900.0, .decay = 0.09, .highPass = 5000.0, .noise = 1.0, .seconds = 0.45},
                          n);
         }},
        {"Splash", 1.4,
         [](tNoise& n) {
             return metal({.base = 610.0,
                           .decay = 0.35,
                           .highPass = 1700.0,
                           .noise = 0.9,
                           .seconds = 1.7,
                           .lowPass = 5000.0},
                          n);
         }},
        {"Cowbell", 0.45,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.09}, {1.48, 0.8, 0.08}, {2.95, 0.3, 0.05}}, 560.0, 0.2}, n);
         }},
        {"Crash 2", 2.8,
         [](tNoise& n) {
             return metal({.base = 450.0,
                           .decay = 0.85,
                           .highPass = 1300.0,
                           .noise = 0.7,
                           .seconds = 2.8,
                           .attack = 0.003,
                           .lowPass = 5500.0},
                          n);
         }},
        {"Vibraslap", 0.9, [](tNoise& n) { return rattle(n); }},
        {"Ride 2", 2.6,
         [](tNoise& n) {
             return metal({.base = 480.0,
                           .decay = 0.8,
                           .highPass = 1800.0,
                           .noise = 0.35,
                           .seconds = 2.7,
                           .lowPass = 6000.0},
                          n);
         }},
        {"Hi Bongo", 0.22,
         [](tNoise& n) { return membrane({.hz = 400.0, .decay = 0.07, .bend = 0.2, .click = 0.5}, n); }},
        {"Low Bongo", 0.28,
         [](tNoise& n) { return membrane({.hz = 300.0, .decay = 0.09, .bend = 0.2, .click = 0.5}, n); }},
        {"Mute Conga", 0.14,
         [](tNoise& n) { return membrane({.hz = 330.0, .decay = 0.035, .bend = 0.1, .click = 0.6}, n); }},
        {"Opn Conga", 0.4, [](tNoise& n) { return membrane({.hz = 330.0, .decay = 0.14, .bend = 0.15}, n); }},
        {"Low Conga", 0.45,
         [](tNoise& n) { return membrane({.hz = 235.0, .decay = 0.16, .bend = 0.15}, n); }},
        {"Hi Timbale", 0.4,
         [](tNoise& n) {
             return membrane(
                 {.hz = 560.0, .decay = 0.12, .bend = 0.1, .overtones = 0.8, .click = 0.6, .clickHz = 8000.0},
                 n);
         }},
        {"Lo Timbale", 0.45,
         [](tNoise& n) {
             return membrane(
                 {.hz = 400.0, .decay = 0.14, .bend = 0.1, .overtones = 0.8, .click = 0.6, .clickHz = 8000.0},
                 n);
         }},
        {"High Agogo", 0.45,
         [](tNoise& n) {
             // A cone of thin metal: bright partials that ring nearly as long as its pitch.
             return modal(
                 {{{1.0, 1.0, 0.2}, {2.32, 0.7, 0.15}, {3.86, 0.45, 0.1}, {5.4, 0.3, 0.07}}, 920.0, 0.3}, n);
         }},
        {"Low Agogo", 0.5,
         [](tNoise& n) {
             return modal(
                 {{{1.0, 1.0, 0.22}, {2.32, 0.7, 0.16}, {3.86, 0.45, 0.11}, {5.4, 0.3, 0.08}}, 650.0, 0.3},
                 n);
         }},
        {"Cabasa", 0.25,
         [](tNoise& n) {
             return bursts({5000.0, 14000.0, 1, 0.0, 0.045, 0.0, 0.25, 0.01}, n);
         }},
        {"Maracas", 0.15,
         [](tNoise& n) {
             return bursts({6000.0, 15000.0, 1, 0.0, 0.025, 0.0, 0.15, 0.005}, n);
         }},
        {"Sh. Whistle", 0.2,
         [](tNoise& n) {
             return glide({2350.0, 2300.0, 0.13, 18.0, 0.012}, n);
         }},
        {"Lg. Whistle", 0.6,
         [](tNoise& n) {
             return glide({2350.0, 2250.0, 0.55, 18.0, 0.012}, n);
         }},
        {"Short Guiro", 0.15, [](tNoise& n) { return scrape(0.11, 170.0, n); }},
        {"Long Guiro", 0.45, [](tNoise& n) { return scrape(0.4, 65.0, n); }},
        {"Claves", 0.2,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.05}, {2.7, 0.2, 0.02}}, 2500.0, 0.1}, n);
         }},
        {"Hi Block", 0.18,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.045}, {2.6, 0.4, 0.02}, {4.3, 0.2, 0.01}}, 1050.0, 0.3}, n);
         }},
        {"Lo Block", 0.2,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.05}, {2.6, 0.4, 0.02}, {4.3, 0.2, 0.01}}, 760.0, 0.3}, n);
         }},
        {"Mute Cuica", 0.2,
         [](tNoise& n) {
             return glide({620.0, 860.0, 0.12, 0.0, 0.0, 0.03, 0.6, 0.35}, n);
         }},
        {"Open Cuica", 0.42,
         [](tNoise& n) {
             return glide({560.0, 330.0, 0.38, 0.0, 0.0, 0.03, 0.6, 0.35}, n);
         }},
        {"Mute Tri.", 0.25,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.06}, {2.76, 0.6, 0.05}, {5.4, 0.5, 0.04}}, 4200.0, 0.1}, n);
         }},
        {"Open Tri.", 2.8,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.8}, {2.76, 0.6, 0.6}, {5.4, 0.5, 0.45}}, 4200.0, 0.1, 3.0}, n);
         }},
        // Room, power, electronic, jazz, brush, orchestra and effect sounds.
        {"Room Kick", 0.55, [](tNoise& n) { return kick(130.0, 50.0, 0.035, 0.2, 0.5, n); }},
        {"Room Snare", 0.6,
         [](tNoise& n) { return snare({.toneDecay = 0.12, .noiseDecay = 0.2, .seconds = 0.9}, n); }},
        {"Power Kick", 0.55, [](tNoise& n) { return kick(170.0, 45.0, 0.045, 0.24, 0.8, n); }},
        {"Pwr Snare", 0.55,
         [](tNoise& n) {
             return snare(
                 {.hz = 165.0, .toneDecay = 0.12, .noiseDecay = 0.18, .noiseLow = 1200.0, .seconds = 0.9}, n);
         }},
        {"Elec Kick", 0.95, [](tNoise& n) { return kick(95.0, 48.0, 0.05, 0.45, 0.1, n); }},
        {"Elec Snare", 0.35,
         [](tNoise& n) {
             return snare({.hz = 210.0,
                           .toneDecay = 0.08,
                           .noiseDecay = 0.12,
                           .noiseLow = 3000.0,
                           .noiseHigh = 9000.0,
                           .noise = 0.85,
                           .seconds = 0.5},
                          n);
         }},
        {"Elec Tom", 0.5, [](tNoise&) { return swept(220.0, 110.0, 0.7, 0.22); }},
        {"Elec Cl Hat", 0.15,
         [](tNoise& n) {
             return metal({.base = 800.0, .decay = 0.025, .highPass = 8000.0, .noise = 1.5}, n);
         }},
        {"Elec Op Hat", 0.8,
         [](tNoise& n) {
             return metal({.base = 800.0,
                           .decay = 0.12,
                           .highPass = 2000.0,
                           .noise = 1.5,
                           .seconds = 1.2,
                           .lowPass = 4500.0,
                           .hold = 0.2},
                          n);
         }},
        {"Jazz Kick", 0.45, [](tNoise& n) { return kick(120.0, 62.0, 0.025, 0.12, 0.3, n); }},
        {"Jazz Snare", 0.4,
         [](tNoise& n) {
             return snare(
                 {.hz = 240.0, .toneDecay = 0.07, .noiseDecay = 0.12, .noiseLow = 2500.0, .noise = 0.7}, n);
         }},
        {"Brush Tap", 0.22,
         [](tNoise& n) {
             return snare({.hz = 200.0,
                           .toneDecay = 0.02,
                           .noiseDecay = 0.08,
                           .noiseLow = 1800.0,
                           .noiseHigh = 7000.0,
                           .noise = 1.2,
                           .seconds = 0.35,
                           .swell = 0.004},
                          n);
         }},
        {"Brush Slap", 0.38,
         [](tNoise& n) {
             return snare({.hz = 190.0,
                           .toneDecay = 0.03,
                           .noiseDecay = 0.18,
                           .noiseLow = 1500.0,
                           .noiseHigh = 6000.0,
                           .noise = 1.4,
                           .seconds = 0.6,
                           .swell = 0.01},
                          n);
         }},
        {"Brush Swirl", 1.2,
         [](tNoise& n) {
             return bursts({1200.0, 5000.0, 1, 0.0, 0.5, 0.0, 1.2, 0.35}, n);
         }},
        {"Orch BD", 1.8,
         [](tNoise& n) {
             return membrane({.hz = 52.0, .decay = 0.7, .bend = 0.1, .click = 0.15, .clickHz = 1500.0}, n);
         }},
        {"Orch Snare", 0.45,
         [](tNoise& n) {
             return snare(
                 {.hz = 200.0, .toneDecay = 0.1, .noiseDecay = 0.16, .noiseLow = 2000.0, .seconds = 0.8}, n);
         }},
        {"Timpani", 3.5,
         [](tNoise& n) {
             // A kettle drum's modes lie near the harmonics of its pitch (here F2).
             return modal(
                 {{{1.0, 1.0, 0.9}, {1.5, 0.5, 0.7}, {1.98, 0.4, 0.6}, {2.44, 0.2, 0.4}}, 87.31, 0.1, 3.0},
                 n);
         }},
        {"Laser", 0.45, [](tNoise&) { return swept(3000.0, 200.0, 0.4, 0.2); }},
        {"Scratch", 0.35, [](tNoise& n) { return scratch(n); }},
        {"Glass", 1.7,
         [](tNoise& n) {
             return modal(
                 {{{1.0, 0.6, 0.4}, {2.32, 0.5, 0.3}, {3.71, 0.5, 0.25}, {5.13, 0.4, 0.2}}, 2900.0, 1.2, 1.8},
                 n);
         }},
        {"Bomb", 2.8,
         [](tNoise& n) {
             return membrane({.hz = 38.0,
                              .decay = 0.8,
                              .bend = 1.0,
                              .bendTime = 0.1,
                              .click = 1.5,
                              .clickHz = 800.0,
                              .seconds = 3.0},
                             n);
         }},
        // The extended percussion keys 27 to 34 and 82 to 87.
        {"High Q", 0.15, [](tNoise&) { return swept(2600.0, 900.0, 0.15, 0.025); }},
        {"Slap", 0.12,
         [](tNoise& n) {
             return bursts({900.0, 7000.0, 2, 0.007, 0.012, 0.0, 0.12}, n);
         }},
        {"Scr. Push", 0.25, [](tNoise& n) { return scratchStroke(250.0, 1400.0, 0.22, n); }},
        {"Scr. Pull", 0.28, [](tNoise& n) { return scratchStroke(1200.0, 220.0, 0.26, n); }},
        {"Sticks", 0.08,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.012}, {2.7, 0.6, 0.008}, {5.1, 0.3, 0.004}}, 1900.0, 0.5}, n);
         }},
        {"Sq. Click", 0.05, [](tNoise&) { return squareClick(1000.0, 0.005); }},
        {"Metro Click", 0.05,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.006}, {2.3, 0.5, 0.004}}, 2600.0, 0.4, 0.06}, n);
         }},
        {"Metro Bell", 0.9,
         [](tNoise& n) {
             return modal({{{1.0, 1.0, 0.22}, {2.76, 0.5, 0.12}, {5.4, 0.25, 0.06}}, 1750.0, 0.1}, n);
         }},
        {"Shaker", 0.22,
         [](tNoise& n) {
             return bursts({3500.0, 12000.0, 1, 0.0, 0.035, 0.0, 0.22, 0.025}, n);
         }},
        {"Jingle Bell", 0.7, [](tNoise& n) { return jingles(n); }},
        {"Bell Tree", 2.3, [](tNoise& n) { return bellTree(n); }},
        {"Castanets", 0.12, [](tNoise& n) { return castanets(n); }},
        {"Mute Surdo", 0.35,
         [](tNoise& n) { return membrane({.hz = 58.0, .decay = 0.07, .bend = 0.15, .click = 0.5}, n); }},
        {"Open Surdo", 1.2,
         [](tNoise& n) { return membrane({.hz = 58.0, .decay = 0.3, .bend = 0.1, .click = 0.3}, n); }},
    };
    return makers;
}

// The seconds from the first to the last 10-ms frame whose level lies within 40 dB of the
// loudest frame's.
double ringTime(const tSignal& signal) {
    const size_t frame = framesOf(0.01);
    std::vector<double> levels;
    for (size_t from = 0; from + frame <= signal.size(); from += frame) {
        double sum = 0.0;
        for (size_t k = from; k < from + frame; ++k)
            sum += signal[k] * signal[k];
        levels.push_back(sum);
    }
    if (levels.empty()) return 0.0;
    const double floor = *std::max_element(levels.begin(), levels.end()) * 1e-4; // -40 dB in power
    size_t first = 0, last = 0;
    while (first < levels.size() && levels[first] < floor)
        ++first;
    for (size_t k = first; k < levels.size(); ++k)
        if (levels[k] >= floor) last = k;
    return 0.01 * static_cast<double>(last + 1 - first);
}

// A sound that rings past its instrument's natural time is damped as a drummer's muffling or a
// tighter head would damp it: a fall of e^(-rate t) on top of its own, with the gentlest rate that
// brings it 40 dB down within that time. What lies after a quarter more of the time is below the
// tail's fade and is cut away.
tSignal damped(tSignal signal, double natural) {
    const auto withRate = [&signal](double rate) {
        tSignal out(signal.size());
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = signal[k] * std::exp(-rate * timeOf(k));
        return out;
    };
    if (ringTime(signal) > natural) {
        double gentle = 0.0, firm = 400.0; // nepers a second
        for (int step = 0; step < 24; ++step) {
            const double rate = 0.5 * (gentle + firm);
            (ringTime(withRate(rate)) > natural ? gentle : firm) = rate;
        }
        signal = withRate(firm);
    }
    signal.resize(std::min(signal.size(), framesOf(1.25 * natural + kTailFade)));
    return signal;
}

int soundIndex(const std::string& name) {
    static const std::map<std::string, int> index = [] {
        std::map<std::string, int> built;
        for (size_t i = 0; i < soundMakers().size(); ++i)
            built[soundMakers()[i].name] = static_cast<int>(i);
        return built;
    }();
    return index.at(name);
}

// Where each key of the standard kit sits, and how loud: (pan 0 left .. 1 right as the listener
// hears the drummer), slot volume. The volumes balance the parts as a drummer's kit sounds against
// its snare (slot gain 2 v^2, every one-shot peaking alike): the cymbals and the open hat under the
// snare, the rides and the open hat furthest, the hand percussion that carries a groove (shakers,
// claves, blocks, tambourine, cowbell) nearer the kit than the rest.
struct tSeat {
    float pan;
    float volume;
};

tSeat seatOf(int key) {
    // Hand percussion spreads across the stage.
    const float stage = 0.2f + 0.6f * static_cast<float>((key * 7) % 11) / 10.0f;
    switch (key) {
    case 35:
    case 36:
        return {0.5f, 0.68f};
    case 37:
    case 38:
    case 40:
        return {0.48f, 0.62f};
    case 39:
        return {0.48f, 0.6f};
    case 42:
    case 44:
        return {0.32f, 0.47f};
    case 46:
        return {0.32f, 0.38f};
    case 41:
        return {0.66f, 0.6f};
    case 43:
        return {0.62f, 0.6f};
    case 45:
        return {0.56f, 0.58f};
    case 47:
        return {0.5f, 0.58f};
    case 48:
        return {0.44f, 0.58f};
    case 50:
        return {0.38f, 0.58f};
    case 49:
        return {0.3f, 0.42f};
    case 55:
        return {0.3f, 0.38f};
    case 57:
        return {0.72f, 0.42f};
    case 52:
        return {0.72f, 0.4f};
    case 51:
    case 59:
        return {0.68f, 0.35f};
    case 53:
        return {0.68f, 0.375f};
    case 54:
        return {stage, 0.565f};
    case 76:
        return {stage, 0.55f};
    case 77:
        return {stage, 0.535f}; // its peak stays under the power kit's kick
    case 56:
        return {stage, 0.535f};
    case 70:
        return {stage, 0.63f};
    case 75:
        return {stage, 0.55f};
    case 73:
    case 74:
        return {stage, 0.55f}; // a scrape's clicks peak high over what is heard
    case 78:
    case 79:
        return {stage, 0.4f};
    case 32:
    case 33:
    case 34:
        return {0.5f, 0.45f}; // the metronome in the middle
    case 86:
    case 87:
        return {0.5f, 0.55f}; // the surdo sits low and centred like a second bass drum
    default:
        // The rest of the hand percussion a little quieter than the kit.
        return {stage, 0.45f};
    }
}

// The mute groups of the General MIDI map. The engine has two: the hi-hats are group A (in the
// orchestra kit also its own hi-hats on 27 to 29); the short and long pairs (whistle, guiro,
// cuica, triangle) share group B. The surdos stay out of group B: a surdo would cut a triangle.
int muteGroupOf(int kit, int key) {
    if (kit == 6 && key >= 27 && key <= 29) return 1;
    switch (key) {
    case 42:
    case 44:
    case 46:
        return 1;
    case 71:
    case 72:
    case 73:
    case 74:
    case 78:
    case 79:
    case 80:
    case 81:
        return 2;
    default:
        return 0;
    }
}

struct tSlot {
    int sound;           // index into soundMakers
    int semitone = 0;    // slot tuning
    float volume = 0.0f; // 0 = the seat's
    float reverb = 0.0f; // slot reverb send; 0 = the default program's
};

// Kit k's slot for a key of the map: the standard kit's, unless the kit's style changes it.
tSlot kitSlot(int kit, int key) {
    // The first 47 sounds are the standard kit on 35 to 81 in order; the keys around them have
    // their sounds by name.
    static const char* const outer[] = {"High Q",    "Slap",        "Scr. Push",  "Scr. Pull", "Sticks",
                                        "Sq. Click", "Metro Click", "Metro Bell", "Shaker",    "Jingle Bell",
                                        "Bell Tree", "Castanets",   "Mute Surdo", "Open Surdo"};
    const int standard =
        key >= 35 && key <= 81 ? key - 35 : soundIndex(outer[key < 35 ? key - 27 : key - 74]);
    const auto named = [](const char* name, int semitone = 0, float volume = 0.0f) {
        return tSlot{soundIndex(name), semitone, volume};
    };
    constexpr int tomKeys[6] = {41, 43, 45, 47, 48, 50};
    const int* tom = std::find(std::begin(tomKeys), std::end(tomKeys), key);
    const int tomStep = tom != std::end(tomKeys) ? static_cast<int>(tom - tomKeys) : -1;
    switch (kit) {
    case 1: // Room: bigger kick and snare in a live room
        if (key == 35 || key == 36) return named("Room Kick");
        if (key == 38 || key == 40) return named("Room Snare");
        break;
    case 2: // Power
        if (key == 35 || key == 36) return named("Power Kick");
        if (key == 38 || key == 40) return named("Pwr Snare");
        break;
    case 3: // Electronic
        if (key == 35 || key == 36) return named("Elec Kick");
        if (key == 82) return named("Elec Cl Hat", -5); // the drum machine's shaker
        if (key == 38 || key == 40) return named("Elec Snare");
        if (key == 42 || key == 44) return named("Elec Cl Hat");
        if (key == 46) return named("Elec Op Hat", 0, 0.36f);
        if (tomStep >= 0) return named("Elec Tom", -7 + 3 * tomStep);
        break;
    case 4: // Jazz
        if (key == 35 || key == 36) return named("Jazz Kick");
        if (key == 38 || key == 40) return named("Jazz Snare");
        break;
    case 5: // Brush
        if (key == 35 || key == 36) return named("Jazz Kick");
        if (key == 38) return named("Brush Tap");
        if (key == 40) return named("Brush Slap");
        if (key == 39) return named("Brush Swirl");
        break;
    case 6: // Orchestra: concert drums, timpani on the tom keys
        if (key == 35 || key == 36) return named("Orch BD");
        if (key == 38 || key == 40) return named("Orch Snare");
        if (tomStep >= 0) return named("Timpani", 2 * tomStep, 0.62f);
        // Below the bass drum an orchestra's kit keeps its hi-hats and a ride.
        if (key == 27) return named("Closed Hat");
        if (key == 28) return named("Pedal Hat");
        if (key == 29) return named("Open Hat", 0, seatOf(46).volume);
        if (key == 30) return named("Ride 1", 0, seatOf(51).volume);
        break;
    case 7: // SFX
        if (key == 39) return named("Laser");
        if (key == 52) return named("Scratch");
        if (key == 55) return named("Glass");
        if (key == 58) return named("Bomb");
        break;
    default:
        break;
    }
    tSlot slot{standard};
    if (kit == 1 && (tomStep >= 0 || key == 86 || key == 87))
        slot.reverb = 0.8f; // the room rings on the toms
    // With brushes the drummer plays the cymbals softer too, under the brushed snare as they sit
    // under the struck one.
    if (kit == 5 && (key == 46 || key == 49 || key == 51 || key == 52 || key == 53 || key == 55 ||
                     key == 57 || key == 59))
        slot.volume = 0.92f * seatOf(key).volume;
    return slot;
}

constexpr int kDrumChan = 9; // in the default program: the drum channel

// How soft a kit's strokes get: the level of velocity 0 against velocity 127, in dB, for every key
// of every kit (velocityAmountFor). A ghost stroke at velocity 32 lies 26.5 dB under an accent and
// velocity 8 30 dB under it: a little less deep than the pitched programs fall.
constexpr double kKitVelocityFloorDb = -30.0;

float semitoneValue(int semitones) {
    return static_cast<float>(semitones + 48) / 96.0f;
}

} // namespace

std::vector<tDrumSound> gmDrumSounds() {
    tNoise noise(0x6B697473u);
    std::vector<tDrumSound> sounds;
    for (const tSoundMaker& maker : soundMakers())
        sounds.push_back({maker.name, oneShot(damped(maker.make(noise), maker.natural))});
    return sounds;
}

tPatchData::tChan gmKitChan(int kit, int waveCategory) {
    tPatchData::tChan chan = chanOf(kDrumChan, kDrumValues, kGmKitNames[kit]);
    setLocal(chan, localMode, 1.0f);
    setLocal(chan, localOn, 1.0f);
    // The channel volume leaves the kit's share of a song's room: 2 x volume^2 is the gain.
    constexpr int localVolume = 20;
    setLocal(chan, localVolume,
             static_cast<float>(std::sqrt(0.5 * std::pow(10.0, kGmSongHeadroomDb / 20.0))));
    constexpr int firstSlotKey = 24;
    for (int key = kGmFirstDrumKey; key <= kGmLastDrumKey; ++key) {
        const tSlot slot = kitSlot(kit, key);
        const tSeat seat = seatOf(key);
        const int base = prm::modeFirst + prm::drumSlotSize * (key - firstSlotKey);
        setLocal(chan, base + 0, waveValue(waveCategory, slot.sound + 1));
        setLocal(chan, base + 2, semitoneValue(slot.semitone));
        setLocal(chan, base + 7, slot.volume > 0.0f ? slot.volume : seat.volume);
        setLocal(chan, base + 8, seat.pan);
        setLocal(chan, base + 12, velocityAmountFor(kKitVelocityFloorDb));
        setLocal(chan, base + 13, static_cast<float>(muteGroupOf(kit, key)) / 2.0f);
        if (slot.reverb > 0.0f) setLocal(chan, base + 16, slot.reverb);
    }
    return chan;
}
