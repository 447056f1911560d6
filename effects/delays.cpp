/*
 * Implements the three echo kinds on a shared base. The base sizes the 6-second lines when a valid
 * sample rate arrives. It turns TIME and the tempo into a delay in samples plus the feedback
 * filter's coefficients, and restarts the lines on every such recompute. The kinds differ only in
 * what feeds the right chain: the right input itself, a 7 ms fixed delay, or half the delay time.
 */
#include "effects/delays.h"

#include "effects/efxTables.h"

#include <algorithm>

namespace {

// Example: at 48,000 Hz each line holds 288,000 samples and the stereo offset holds 336.
constexpr float kLineSeconds = 6.0f;
constexpr float kOffsetSeconds = 0.007f;
// Corner of the feedback low-pass in radians per second (5,120 Hz).
constexpr float kFilterCorner = 32169.91f;
// The left echo of the stereo delay is this much softer than the right one.
constexpr float kStereoLeftLevel = 0.775f;

} // namespace

// ---- CIFXDelayPr --------------------------------------------------------------------------------

CIFXDelayPr::~CIFXDelayPr() = default;

void CIFXDelayPr::setSampleRate(float rate) {
    if (!storeSampleRate(sampleRate, rate)) return;
    // prepare() must run before calc(), because calc clamps the delay to the line length that
    // prepare has just set.
    prepare();
    calc();
}

void CIFXDelayPr::setBPM(double tempo) {
    if (storeSyncedBPM(tempo)) calc();
}

void CIFXDelayPr::value2string(int index, float value, char* text) {
    switch (index) {
    case 0:
        syncedRateText(text, delayTimeSig, value);
        break;
    case 1:
        percentText(text, value);
        break;
    case 2:
        levelText(text, value);
        break;
    default:
        break;
    }
}

void CIFXDelayPr::setParamValue(const float* values) {
    // Bit 2 stores LEVEL squared. FBK is then overwritten with 0.95 times its raw value, and only
    // a change of TIME (bit 0) restarts the echo.
    const unsigned changed = storeTargets(target, values, 0b100);
    target[1] = 0.95f * values[1];
    if (changed & 0b001) calc();
}

void CIFXDelayPr::commonPrepare() {
    clean = true;
    length = static_cast<int>(sampleRate * kLineSeconds + 0.5f);
    lineL = std::vector<float>(static_cast<size_t>(length));
    lineR = std::vector<float>(static_cast<size_t>(length));
    clearEcho();
}

void CIFXDelayPr::commonCalc() {
    const double beats = syncBeats(target[0], delayTimeSync);
    // Example: a 1-beat TIME at 120 bpm and 48,000 Hz gives 48,000 x 60 / 120 + 0.5, a delay of
    // 24,000 samples. Without a tempo the delay is 0, and process() leaves the audio as it came.
    const double samples = bpm > 0.0 ? static_cast<double>(sampleRate) * beats * 60.0 / bpm + 0.5 : 0.0;
    delay = static_cast<int>(std::clamp(samples, 0.0, static_cast<double>(length)));
    restartLines();
    const float twoFs = 2.0f * sampleRate;
    // This is a bilinear one-pole low-pass, y = a(x + previous x) + b x previous y. With these a
    // and b, the DC gain 2a / (1 - b) is exactly 1.
    filterA = kFilterCorner / (twoFs + kFilterCorner);
    filterB = (twoFs - kFilterCorner) / (twoFs + kFilterCorner);
}

void CIFXDelayPr::restartLines() {
    position = 0;
    firstPass = true;
}

void CIFXDelayPr::clearEcho() {
    restartLines();
    filterL = {};
    filterR = {};
}

// ---- CIFXDelay ----------------------------------------------------------------------------------

CIFXDelay::~CIFXDelay() = default;

void CIFXDelay::init() {
    if (!beginInit()) return;
    clearEcho();
}

void CIFXDelay::prepare() {
    commonPrepare();
}

void CIFXDelay::calc() {
    commonCalc();
}

void CIFXDelay::process(float* left, float* right, int count) {
    if (delay >= 1) runEchoes(left, right, count, 1.0f, false, [](float x) { return x; });
    clean = false;
}

// ---- CIFXStereoDelay ----------------------------------------------------------------------------

CIFXStereoDelay::~CIFXStereoDelay() = default;

void CIFXStereoDelay::init() {
    if (!beginInit()) return;
    clearEcho();
    offset.restart();
}

void CIFXStereoDelay::prepare() {
    commonPrepare();
    // The 7 ms offset depends only on the rate, so it is sized here and calc leaves it alone.
    offset.allocate(static_cast<int>(sampleRate * kOffsetSeconds + 0.5f));
}

void CIFXStereoDelay::calc() {
    commonCalc();
}

void CIFXStereoDelay::process(float* left, float* right, int count) {
    if (delay >= 1 && offset.delaySamples() >= 1)
        runEchoes(left, right, count, kStereoLeftLevel, false, [this](float x) { return offset.step(x); });
    clean = false;
}

// ---- CIFXPPDelay --------------------------------------------------------------------------------

CIFXPPDelay::~CIFXPPDelay() = default;

void CIFXPPDelay::init() {
    if (!beginInit()) return;
    clearEcho();
    half.restart();
}

void CIFXPPDelay::prepare() {
    commonPrepare();
    // The half line is allocated for half the full line so that any later delay fits. calc then
    // restarts it at half the current delay, for example 12,000 samples for a 24,000-sample delay.
    half.allocate(static_cast<int>(static_cast<float>(length) * 0.5f + 0.5f));
}

void CIFXPPDelay::calc() {
    commonCalc();
    half.restart(static_cast<int>(static_cast<float>(delay) * 0.5f + 0.5f));
}

void CIFXPPDelay::process(float* left, float* right, int count) {
    if (delay >= 1) runEchoes(left, right, count, 1.0f, true, [this](float x) { return half.step(x); });
    clean = false;
}
