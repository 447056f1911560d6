#include "tests/support/audioProbe.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr int kBlock = 16;

// Amplitude of the component at angular step `w` (radians per sample) of samples [from, to).
double amplitudeAt(const std::vector<float>& signal, size_t from, size_t to, double w) {
    std::complex<double> sum;
    for (size_t n = from; n < to; ++n)
        sum += static_cast<double>(signal[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return 2.0 * std::abs(sum) / static_cast<double>(to - from);
}

} // namespace

void processInBlocks(const tStereoProcess& process, std::vector<float>& left, std::vector<float>& right) {
    const int total = static_cast<int>(left.size());
    for (int pos = 0; pos < total; pos += kBlock) {
        const int count = std::min(kBlock, total - pos);
        process(left.data() + pos, right.data() + pos, count);
    }
}

tStereoGain sineGain(const tStereoProcess& process, double hz, double sampleRate, double warmUpSeconds,
                     double measureSeconds, double amplitude) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const size_t warmUp = static_cast<size_t>(warmUpSeconds * sampleRate);
    const double period = sampleRate / hz;
    const size_t measured =
        static_cast<size_t>(std::max(1.0, std::round(measureSeconds * sampleRate / period)) * period);

    const std::vector<float> input = sineSignal(hz, sampleRate, warmUp + measured, amplitude);
    std::vector<float> left = input;
    std::vector<float> right = input;
    processInBlocks(process, left, right);

    const double in = amplitudeAt(input, warmUp, input.size(), w);
    return {amplitudeAt(left, warmUp, left.size(), w) / in, amplitudeAt(right, warmUp, right.size(), w) / in};
}

double gainToDb(double gain) {
    return 20.0 * std::log10(gain);
}

tStereoSignal impulseResponse(const tStereoProcess& process, int length, bool impulseLeft,
                              bool impulseRight) {
    tStereoSignal out{std::vector<float>(static_cast<size_t>(length)),
                      std::vector<float>(static_cast<size_t>(length))};
    if (length > 0) {
        out.left[0] = impulseLeft ? 1.0f : 0.0f;
        out.right[0] = impulseRight ? 1.0f : 0.0f;
    }
    processInBlocks(process, out.left, out.right);
    return out;
}

std::vector<float> sineSignal(double hz, double sampleRate, size_t length, double amplitude) {
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    std::vector<float> signal(length);
    for (size_t n = 0; n < length; ++n)
        signal[n] = static_cast<float>(amplitude * std::sin(w * static_cast<double>(n)));
    return signal;
}

tStereoSignal render(const tStereoProcess& process, const std::vector<float>& input) {
    tStereoSignal out{input, input};
    processInBlocks(process, out.left, out.right);
    return out;
}

std::vector<float> levelSteps(std::initializer_list<tLevel> segments) {
    std::vector<float> signal;
    for (const tLevel& s : segments)
        signal.insert(signal.end(), static_cast<size_t>(std::max(0, s.length)), s.level);
    return signal;
}
