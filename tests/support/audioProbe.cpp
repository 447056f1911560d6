/*
 * Drives a tStereoProcess over whole signals, either in engine blocks or in host-like call
 * lengths, and measures the result. It measures sine gain by single-bin correlation, impulse and
 * step responses after a silent warm-up, peaks, band power by Goertzel, and delay by
 * cross-correlation. Every driver processes the channel vectors in place, so helpers copy their
 * input first when they need it afterwards. The file keeps no state of its own: filter memory
 * lives in the callable and carries from the warm-up into the measured part.
 */
#include "tests/support/audioProbe.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace {

// processInBlocks' last call takes the remainder, so 40 samples go as 16, 16, 8.
constexpr int kBlock = 16;

// Amplitude of the component at angular step `w` (radians per sample) of samples [from, to).
double amplitudeAt(const std::vector<float>& signal, size_t from, size_t to, double w) {
    // Correlating with e^(-iwn) gives a single DFT bin at any frequency. For a sine of amplitude
    // 0.5 over whole periods, |sum| is 0.25·N, so twice it over N recovers 0.5.
    std::complex<double> sum;
    for (size_t n = from; n < to; ++n)
        sum += static_cast<double>(signal[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return 2.0 * std::abs(sum) / static_cast<double>(to - from);
}

} // namespace

void processInBlocks(const tStereoProcess& process, std::vector<float>& left, std::vector<float>& right) {
    // Left's length sets the count, so right must be at least as long.
    const int total = static_cast<int>(left.size());
    for (int pos = 0; pos < total; pos += kBlock) {
        const int count = std::min(kBlock, total - pos);
        process(left.data() + pos, right.data() + pos, count);
    }
}

void processInCalls(const tStereoProcess& process, std::vector<float>& left, std::vector<float>& right,
                    std::initializer_list<int> lengths) {
    const int total = static_cast<int>(left.size());
    // Cycles through the lengths: with {5, 20} and 48 samples the calls are 5, 20, 5, 18. The list
    // must not be empty and every length must be positive, or the loop reads past the list or
    // never advances.
    const int* next = lengths.begin();
    for (int pos = 0; pos < total;) {
        const int count = std::min(*next, total - pos);
        process(left.data() + pos, right.data() + pos, count);
        pos += count;
        if (++next == lengths.end()) next = lengths.begin();
    }
}

tStereoGain sineGain(const tStereoProcess& process, double hz, double sampleRate, double warmUpSeconds,
                     double measureSeconds, double amplitude) {
    // Radians per sample: 1 kHz at 48 kHz gives about 0.1309.
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const size_t warmUp = static_cast<size_t>(warmUpSeconds * sampleRate);
    const double period = sampleRate / hz;
    // Rounds the measured span to whole periods, at least one, so the bin sees whole cycles. At 1
    // kHz, 48 kHz and 0.25 s this gives 250 periods of 48 samples, 12000 samples.
    const size_t measured =
        static_cast<size_t>(std::max(1.0, std::round(measureSeconds * sampleRate / period)) * period);

    const std::vector<float> input = sineSignal(hz, sampleRate, warmUp + measured, amplitude);
    std::vector<float> left = input;
    std::vector<float> right = input;
    processInBlocks(process, left, right);

    // Measuring the input over the same samples cancels its exact amplitude and any leftover from
    // truncating the span.
    const double in = amplitudeAt(input, warmUp, input.size(), w);
    return {amplitudeAt(left, warmUp, left.size(), w) / in, amplitudeAt(right, warmUp, right.size(), w) / in};
}

double gainToDb(double gain) {
    return 20.0 * std::log10(gain);
}

// A negative warmUp counts as none. The silence runs through the same callable, so its state
// carries into the processing of input.
tStereoSignal renderAfterWarmUp(const tStereoProcess& process, int warmUp, tStereoSignal input) {
    std::vector<float> silenceL(static_cast<size_t>(std::max(0, warmUp)));
    std::vector<float> silenceR(silenceL.size());
    processInBlocks(process, silenceL, silenceR);
    processInBlocks(process, input.left, input.right);
    return input;
}

tStereoSignal impulseResponse(const tStereoProcess& process, int length, int warmUp) {
    const auto size = static_cast<size_t>(std::max(0, length));
    tStereoSignal input{std::vector<float>(size), std::vector<float>(size)};
    // Left empty when length is not positive, so no impulse is written.
    if (size > 0) input.left[0] = input.right[0] = 1.0f;
    return renderAfterWarmUp(process, warmUp, std::move(input));
}

std::vector<float> sineSignal(double hz, double sampleRate, size_t length, double amplitude) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    std::vector<float> signal(length);
    for (size_t n = 0; n < length; ++n)
        signal[n] = static_cast<float>(amplitude * std::sin(w * static_cast<double>(n)));
    return signal;
}

tStereoSignal render(const tStereoProcess& process, const std::vector<float>& input) {
    return renderAfterWarmUp(process, 0, {input, input});
}

std::vector<float> levelSteps(std::initializer_list<tLevel> segments) {
    std::vector<float> signal;
    for (const tLevel& s : segments)
        signal.insert(signal.end(), static_cast<size_t>(std::max(0, s.length)), s.level);
    return signal;
}

tStereoSignal gainEnvelope(const tStereoProcess& process, int length, float level) {
    const auto size = static_cast<size_t>(std::max(0, length));
    // The input is the constant level itself, processed in place and then divided back by it, so
    // level must not be 0.
    tStereoSignal out{std::vector<float>(size, level), std::vector<float>(size, level)};
    processInBlocks(process, out.left, out.right);
    for (size_t n = 0; n < size; ++n) {
        out.left[n] /= level;
        out.right[n] /= level;
    }
    return out;
}

float peakOf(const std::vector<float>& signal, size_t from, size_t to) {
    float peak = 0.0f;
    // `to` must not exceed the size. An empty range gives 0.
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::fabs(signal[i]));
    return peak;
}

double bandPower(const std::vector<float>& signal, double sampleRate, double loHz, double hiHz) {
    const size_t size = signal.size();
    if (size == 0) return 0.0;
    // Bin spacing of a DFT as long as the signal: 48000 samples at 48 kHz gives 1 Hz bins, so 100
    // to 200 Hz sums bins 100..200, capped at size/2.
    const double binHz = sampleRate / static_cast<double>(size);
    const auto first = static_cast<size_t>(std::max(0.0, std::ceil(loHz / binHz)));
    const auto last = static_cast<size_t>(std::min(static_cast<double>(size / 2), std::floor(hiHz / binHz)));
    double power = 0.0;
    // One Goertzel recurrence per bin: only the bins of the band are computed.
    for (size_t k = first; k <= last; ++k) {
        // After the run over all samples, s1² + s2² - coef·s1·s2 is the squared magnitude of bin
        // k.
        const double coef =
            2.0 * std::cos(2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size));
        double s1 = 0.0;
        double s2 = 0.0;
        for (float x : signal) {
            const double s = static_cast<double>(x) + coef * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        power += s1 * s1 + s2 * s2 - coef * s1 * s2;
    }
    // Dividing by N² scales each bin as |X[k]/N|².
    return power / (static_cast<double>(size) * static_cast<double>(size));
}

int findDelay(const std::vector<float>& reference, const std::vector<float>& delayed, int maxLag) {
    int best = 0;
    // Starting at minus infinity lets lag 0 win even when every sum is negative. Ties keep the
    // smaller lag, since only a strictly larger sum replaces it.
    double bestSum = -INFINITY;
    const size_t size = std::min(reference.size(), delayed.size());
    for (int lag = 0; lag <= maxLag && static_cast<size_t>(lag) < size; ++lag) {
        double sum = 0.0;
        // Sums over the overlap only, which shrinks as the lag grows.
        for (size_t n = static_cast<size_t>(lag); n < size; ++n)
            sum += static_cast<double>(reference[n - static_cast<size_t>(lag)]) *
                   static_cast<double>(delayed[n]);
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}
