#include "effects/reverbs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Gain of a line of `length` samples that recirculates until it has fallen by 60 dB after
// `samples` samples: 10^(-3 x length / samples).
float decayGain(int length, float samples) {
    return std::pow(10.0f, -3.0f * static_cast<float>(length) / samples);
}

// TIME as `seconds`, TONE as a percentage, LEVEL as the dB of `gain`.
void reverbText(int index, float value, char* text, float seconds, float gain) {
    switch (index) {
    case 0:
        efxText(text, "%.2f sec", seconds);
        break;
    case 1:
        percentText(text, value);
        break;
    case 2:
        levelText(text, gain);
        break;
    default:
        break;
    }
}

bool hasOddDivisor(int n) {
    for (int d = 3; d * d <= n; d += 2)
        if (n % d == 0) return true;
    return false;
}

} // namespace

// ---- tReverbLine --------------------------------------------------------------------------------

int tReverbLine::scaledLength(int base, float sampleRate) {
    int n = static_cast<int>(static_cast<double>(base) * static_cast<double>(sampleRate) / 44100.0 + 0.5);
    if (n % 2 == 0) ++n;
    while (hasOddDivisor(n))
        n += 2;
    return n;
}

void tReverbLine::allocate(int base, float sampleRate) {
    size = scaledLength(base, sampleRate);
    buffer = std::vector<float>(static_cast<size_t>(size));
    restart();
}

// ---- tFdnNetwork --------------------------------------------------------------------------------

void tFdnNetwork::allocate(const int (&baseLengths)[numLines], float rate) {
    sampleRate = rate;
    for (int k = 0; k < numLines; ++k)
        lines[k].line.allocate(baseLengths[k], rate);
    restart();
}

bool tReverbLine::belowFloor(float floor) const {
    bool below = true;
    for (const float x : buffer)
        below = below && (x < floor && x > -floor);
    return below;
}

int tFdnNetwork::longestLine() const {
    int longest = 0;
    for (const tNetLine& l : lines)
        longest = std::max(longest, l.line.length());
    return longest;
}

bool tFdnNetwork::belowFloor(float floor) const {
    const auto small = [floor](float x) { return x < floor && x > -floor; };
    for (const tNetLine& l : lines)
        if (!small(l.input) || !small(l.output) || !l.line.belowFloor(floor)) return false;
    return true;
}

void tFdnNetwork::restart() {
    for (tNetLine& l : lines) {
        l.line.restart();
        l.input = 0.0f;
        l.output = 0.0f;
    }
}

void tFdnNetwork::setDecay(float seconds) {
    for (tNetLine& l : lines)
        l.gain = decayGain(l.line.length(), seconds * sampleRate);
}

void tFdnNetwork::setTone(float hz) {
    const float w = 2.0f * std::numbers::pi_v<float> * hz;
    const float twoFs = 2.0f * sampleRate;
    toneA = w / (twoFs + w);
    toneB = (twoFs - w) / (twoFs + w);
}

// ---- CIFXGateReverb -----------------------------------------------------------------------------

CIFXGateReverb::~CIFXGateReverb() = default;

void CIFXGateReverb::init() {
    if (!beginInit()) return;
    for (tComb& c : combs) {
        c.line.restart();
        c.last = 0.0f;
    }
    for (tAllpass& a : allpasses) {
        a.line.restart();
        a.last = 0.0f;
    }
    tone = 0.0f;
}

void CIFXGateReverb::setSampleRate(float rate) {
    if (!storeSampleRate(sampleRate, rate)) return;
    prepare();
    calc();
}

void CIFXGateReverb::value2string(int index, float value, char* text) {
    reverbText(index, value, text, 5.0f * value, value);
}

void CIFXGateReverb::setParamValue(const float* values) {
    if (storeTargets(target, values, 0b100) & 0b001) calc();
}

void CIFXGateReverb::prepare() {
    commonPrepare();
    for (int k = 0; k < 8; ++k)
        allpasses[k].line.allocate(reverbGateAllpass[k], sampleRate);
    for (int k = 0; k < 6; ++k)
        combs[k].line.allocate(reverbGateComb[k], sampleRate);
}

void CIFXGateReverb::calc() {
    if (combs[0].line.length() <= 0) return;
    // 60 dB in 5 x TIME seconds; at TIME 0 the combs pass their input once and stop.
    const float time = targetOr(target[0], 0.5f);
    const float samples = time * 4.999999f * sampleRate + 0.000001f;
    for (tComb& c : combs)
        c.gain = decayGain(c.line.length(), samples);
}

void CIFXGateReverb::process(float* left, float* right, int count) {
    if (combs[0].line.length() > 0 && allpasses[0].line.length() > 0) {
        for (int i = 0; i < count; ++i) {
            current[1] = slewPerSample(current[1], target[1]);
            current[2] = slewPerSample(current[2], target[2]);
            const float s = (left[i] + right[i]) * 0.5f;

            float sum = 0.0f;
            for (tComb& c : combs) {
                const float previous = c.last;
                c.last = c.line.read();
                c.line.write(c.gain * previous + s);
                sum += c.last;
            }
            float x = sum;
            for (int k = 0; k < 5; ++k)
                x = allpasses[k].run(x);
            tone += (x - tone) * (0.8f * current[1] + 0.1f);
            const float diffused = allpasses[5].run(tone);
            const float wetL = allpasses[6].run(diffused);
            const float wetR = allpasses[7].run(diffused);

            left[i] += current[2] * wetL;
            right[i] += current[2] * wetR;
        }
    }
    clean = false;
}

// ---- CIFXFdnReverbPr ----------------------------------------------------------------------------

CIFXFdnReverbPr::~CIFXFdnReverbPr() = default;

void CIFXFdnReverbPr::init() {
    if (!beginInit()) return;
    preDelayL.restart();
    preDelayR.restart();
    network.restart();
}

void CIFXFdnReverbPr::setSampleRate(float rate) {
    if (!storeSampleRate(sampleRate, rate)) return;
    prepare();
    calc();
}

void CIFXFdnReverbPr::value2string(int index, float value, char* text) {
    reverbText(index, value, text, fdnDecaySeconds(value), value * 0.5f);
}

void CIFXFdnReverbPr::setParamValue(const float* values) {
    if (storeTargets(target, values, 0b100) & 0b011) calc();
}

void CIFXFdnReverbPr::commonPrepare() {
    clean = true;
    network.allocate(reverbFdnFeedback, sampleRate);
}

void CIFXFdnReverbPr::calc() {
    if (!network.isReady()) return;
    const float time = targetOr(target[0], 0.5f);
    const float tone = targetOr(target[1], 0.5f);
    network.setDecay(fdnDecaySeconds(time));
    network.setTone(tone * tone * tone * 16000.0f + 5000.0f);
}

void CIFXFdnReverbPr::process(float* left, float* right, int count) {
    if (network.isReady()) {
        for (int i = 0; i < count; ++i) {
            current[1] = slewPerSample(current[1], target[1]);
            current[2] = slewPerSample(current[2], target[2]);
            const float xL = left[i];
            const float xR = right[i];
            const float s = preDelayL.delaySamples() > 0 ? (preDelayL.step(xL) + preDelayR.step(xR)) * 0.5f
                                                         : (xL + xR) * 0.5f;

            // The wet sums start from the network's input, so a pre-delayed dry copy comes out
            // with the tail.
            float wetL = s;
            float wetR = s;
            network.run(s, wetL, wetR);

            const float level = 0.5f * current[2];
            left[i] = xL + level * wetL;
            right[i] = xR + level * wetR;
        }
    }
    clean = false;
}

void CIFXFdnReverbPr::setPreDelay(float milliseconds) {
    const int length = static_cast<int>(static_cast<double>(sampleRate) * milliseconds * 0.001 + 0.5);
    preDelayL.allocate(length);
    preDelayR.allocate(length);
}

// ---- The network kinds --------------------------------------------------------------------------

CIFXRoomReverb::~CIFXRoomReverb() = default;

void CIFXRoomReverb::prepare() {
    commonPrepare();
    setPreDelay(15.0f);
}

CIFXHallReverb::~CIFXHallReverb() = default;

void CIFXHallReverb::prepare() {
    commonPrepare();
    setPreDelay(40.0f);
}

CIFXSpringReverb::~CIFXSpringReverb() = default;

void CIFXSpringReverb::prepare() {
    commonPrepare();
    setPreDelay(0.0f);
}
