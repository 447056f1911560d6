#include "tools/soundset/gmTones.h"

#include "tools/soundset/synthParts.h"

namespace {

constexpr double kMiddleC = 261.6255653005986;
// Frames a cycle is aimed at: the loop of a tone with an onset needs less rate than a plain loop,
// and an ensemble's long loop less again.
constexpr double kLoopRate = 44100.0;
constexpr double kOnsetRate = 26000.0;
constexpr double kEnsembleRate = 22050.0;
constexpr int kMinCycleFrames = 8;
// An ensemble loop holds this many cycles; its copies are detuned by one cycle in it. Below A2 the
// loop would last seconds: the lowest two regions play without the copies.
constexpr int kEnsembleCycles = 100;
constexpr int kLowestEnsembleRegion = 2;
// Nothing is computed above this, nor above 45 % of the sample's rate at the region's top key.
constexpr double kHighestHz = 19000.0;

struct tPartial {
    double hz, amp, decay; // decay in seconds, 0 = none
    bool beside = false;   // a mistuned string beside the last partial before it that is not
};

double keyHz(int key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

double formantGain(const std::vector<tFormant>& formants, double hz) {
    double gain = 1.0;
    for (const tFormant& f : formants) {
        const double distance = std::log2(hz / f.hz) / f.widthOctaves;
        gain *= 1.0 + (std::pow(10.0, f.gainDb / 20.0) - 1.0) * std::exp(-distance * distance);
    }
    return gain;
}

std::vector<tPartial> partialsOf(const tTone& tone, double f0, double limitHz) {
    const double keyScale = std::pow(f0 / kMiddleC, -tone.decayKey);
    const auto tilt = [&](double hz) {
        double a = formantGain(tone.formants, hz);
        if (tone.brightHz > 0.0) a /= 1.0 + (hz / tone.brightHz) * (hz / tone.brightHz);
        return a;
    };
    std::vector<tPartial> partials;
    if (!tone.modes.empty()) {
        for (const tMode& m : tone.modes) {
            const double hz = m.ratio * f0;
            if (hz < limitHz) partials.push_back({hz, m.amp * tilt(hz), m.decay * keyScale});
        }
        return partials;
    }
    const double stretch = std::sqrt(1.0 + tone.stiffness);
    for (int n = 1; n <= tone.harmonics; ++n) {
        const double hz = n * f0 * std::sqrt(1.0 + tone.stiffness * n * n) / stretch;
        if (hz >= limitHz) break;
        double amp = std::pow(n, -tone.slope) * (n % 2 ? 1.0 : tone.even) * tilt(hz);
        if (tone.pluck > 0.0) amp *= std::fabs(std::sin(std::numbers::pi * n * tone.pluck));
        const double decay = tone.decay * keyScale / (1.0 + tone.decayFall * (n - 1));
        if (amp <= 1e-5) continue;
        partials.push_back({hz, amp, decay});
        // Mistuned strings beside the middle one beat against it while the onset rings.
        if (tone.detune > 0.0)
            for (const double side : {1.0 - tone.detune, 1.0 + tone.detune})
                if (hz * side < limitHz) partials.push_back({hz * side, 0.5 * amp, decay, true});
    }
    return partials;
}

// Band noise that repeats seamlessly after `frames`: the filters run twice round the buffer and
// the second round is kept.
std::vector<double> loopNoise(size_t frames, double centreHz, double rate, tNoise& noise) {
    std::vector<double> white(frames);
    for (double& x : white)
        x = noise.bipolar();
    tLowPass low(std::min(centreHz * 2.0, 0.45 * rate), rate);
    tHighPass high(centreHz / 2.0, rate);
    std::vector<double> out(frames);
    for (int round = 0; round < 2; ++round)
        for (size_t k = 0; k < frames; ++k)
            out[k] = high(low(white[k]));
    return out;
}

// Adds count frames of a rotating phasor's imaginary part (amplitude, start phase, per-frame
// magnitude and angle) to out[(first + k) mod size]: one partial, kept exact by its rotation.
void rotate(double* out, size_t size, double amp, double phase, double shrink, double angle, size_t first,
            size_t count) {
    double re = amp * std::cos(phase), im = amp * std::sin(phase);
    const double c = shrink * std::cos(angle), s = shrink * std::sin(angle);
    size_t at = first;
    for (size_t k = 0; k < count; ++k) {
        out[at] += im;
        const double next = re * c - im * s;
        im = re * s + im * c;
        re = next;
        if (++at == size) at = 0;
    }
}

double rmsOf(const std::vector<double>& x, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t k = from; k < to; ++k)
        sum += x[k] * x[k];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

} // namespace

int toneRegionRoot(int region) {
    return 21 + 12 * region;
}

int toneRegionTop(int region) {
    return region + 1 < kToneRegions ? toneRegionRoot(region) + 5 : 127;
}

namespace {

// One region's sample before it is scaled to frames.
struct tToneSignal {
    uint32_t rate, loopStart;
    std::vector<double> signal;
};

tToneSignal toneSignal(const tTone& tone, int region, tNoise& noise) {
    const int root = toneRegionRoot(region);
    const double nominal = keyHz(root);
    const double chorus = region >= kLowestEnsembleRegion ? tone.chorus : 0.0;
    const double aim = chorus > 0.0 ? kEnsembleRate : tone.attack > 0.0 ? kOnsetRate : kLoopRate;
    const double topRatio = std::pow(2.0, (std::min(toneRegionTop(region), root + 12) - root) / 12.0);
    // A tone whose lowest partial lies over the key (a harmonic) needs the rate that partial needs at
    // the region's top key, where the partial can sound at all.
    double lowest = tone.modes.empty() ? 1.0 : tone.modes.front().ratio;
    for (const tMode& m : tone.modes)
        lowest = std::min(lowest, m.ratio);
    int least = kMinCycleFrames;
    if (lowest * nominal * topRatio < kHighestHz)
        least = std::max(least, static_cast<int>(std::ceil(lowest * topRatio / 0.45)));
    const int cycle = std::max<int>(least, static_cast<int>(std::lround(aim / nominal)));
    const auto rate = static_cast<uint32_t>(std::lround(nominal * cycle));
    const double f0 = static_cast<double>(rate) / cycle; // exact: a whole cycle in `cycle` frames
    const double limitHz = std::min(kHighestHz, 0.45 * rate) / topRatio;
    const std::vector<tPartial> partials = partialsOf(tone, f0, limitHz);

    // Up the keyboard the partials die sooner, and so can the computed onset.
    const double onsetSeconds = tone.attack * std::min(1.0, std::sqrt(kMiddleC / f0));
    const size_t onset = static_cast<size_t>(std::lround(onsetSeconds * rate));
    const int cycles = chorus > 0.0 ? kEnsembleCycles : 1;
    const size_t loop = static_cast<size_t>(cycle) * cycles;
    const size_t fade = onset > 0 ? std::min<size_t>(onset / 2, static_cast<size_t>(0.03 * rate)) : 0;
    std::vector<double> signal(onset + loop, 0.0);

    // The onset: every partial from phase 0 with its own decay, and the noise of the strike.
    double amplitudes = 0.0;
    // Partials start in scattered phases: in one phase they would add up to a peak far above the
    // tone's level, and chords of such notes would clip.
    // The strings of a course are struck together, though: they start in the phase of the middle
    // one, so that they swell and fade around its pitch rather than pull it (their draws are made
    // all the same, so that the noise every later sound takes stays as it was).
    std::vector<double> phases(partials.size());
    for (size_t i = 0, middle = 0; i < partials.size(); ++i) {
        phases[i] = kTwoPi * (noise.next() / 4294967296.0);
        if (partials[i].beside)
            phases[i] = phases[middle];
        else
            middle = i;
    }
    for (size_t i = 0; i < partials.size(); ++i) {
        const tPartial& p = partials[i];
        amplitudes += p.amp;
        const double shrink = p.decay > 0.0 ? std::exp(-1.0 / (p.decay * rate)) : 1.0;
        rotate(signal.data(), onset, p.amp, phases[i], shrink, kTwoPi * p.hz / rate, 0, onset);
    }
    const size_t rise = std::min<size_t>(onset, static_cast<size_t>(0.002 * rate));
    for (size_t k = 0; k < rise; ++k)
        signal[k] *= static_cast<double>(k) / static_cast<double>(rise);
    if (onset > 0 && tone.click > 0.0) {
        tLowPass low(std::min(tone.clickHz, 0.45 * rate), rate);
        const double level = tone.click * amplitudes;
        for (size_t k = 0; k < onset; ++k)
            signal[k] += level * low(noise.bipolar()) * std::exp(-static_cast<double>(k) / (0.004 * rate));
    }

    // The loop: the partials near a harmonic go on as that harmonic, at the level and in the phase
    // they have where the loop begins; the others have died away by then or fade out before it.
    std::vector<double> periodic(loop, 0.0);
    for (size_t i = 0; i < partials.size(); ++i) {
        const tPartial& p = partials[i];
        const double h = std::max(1.0, std::round(p.hz / f0));
        if (std::fabs(p.hz / (h * f0) - 1.0) > 0.03) continue;
        const double amp = p.amp * (p.decay > 0.0 ? std::exp(-onsetSeconds / p.decay) : 1.0);
        const double phase = phases[i] + kTwoPi * (p.hz - h * f0) * static_cast<double>(onset) / rate;
        const double copies[3][2] = {{1.0, 0.0}, {1.0 + 1.0 / cycles, chorus}, {1.0 - 1.0 / cycles, chorus}};
        for (const auto& copy : copies) {
            // The fundamental stays single: its beating would swell the whole tone.
            if (copy[0] != 1.0 && (copy[1] == 0.0 || h < 2.0)) continue;
            const double start = copy[0] == 1.0 ? phase : kTwoPi * (noise.next() / 4294967296.0);
            // Frame k of the loop is frame onset + k of the sample: its phase counts from the start.
            rotate(periodic.data(), loop, amp * (copy[0] == 1.0 ? 1.0 : copy[1]),
                   start + kTwoPi * h * copy[0] * static_cast<double>(onset % loop) / cycle, 1.0,
                   kTwoPi * h * copy[0] / cycle, onset % loop, loop);
        }
    }
    if (tone.breath > 0.0) {
        const std::vector<double> air = loopNoise(loop, tone.breathHz, rate, noise);
        const double scale = tone.breath * rmsOf(periodic, 0, loop) / std::max(1e-12, rmsOf(air, 0, loop));
        for (size_t k = 0; k < loop; ++k)
            periodic[k] += scale * air[k];
    }
    // periodic[k mod loop] is the loop's value at sample frame k.
    for (size_t k = onset - fade; k < onset; ++k) {
        const double w = static_cast<double>(k - (onset - fade)) / static_cast<double>(fade);
        signal[k] = (1.0 - w) * signal[k] + w * periodic[k % loop];
    }
    for (size_t k = 0; k < loop; ++k)
        signal[onset + k] = periodic[(onset + k) % loop];
    return {rate, static_cast<uint32_t>(onset + 1), std::move(signal)};
}

} // namespace

std::vector<tSampleData> toneSamples(const tTone& tone, tNoise& noise) {
    std::vector<tToneSignal> signals;
    double largest = 0.0;
    for (int region = 0; region < kToneRegions; ++region) {
        signals.push_back(toneSignal(tone, region, noise));
        largest = std::max(largest, largestMagnitude(signals.back().signal));
    }
    // One scale for all regions, so that neighbouring keys in two regions sound alike.
    const double scale = largest > 0.0 ? kSoundSetPeak / largest : 0.0;
    std::vector<tSampleData> samples;
    for (const tToneSignal& s : signals)
        samples.push_back({s.rate, s.loopStart, scaledFrames(s.signal, scale, kSoundSetPeak)});
    return samples;
}
