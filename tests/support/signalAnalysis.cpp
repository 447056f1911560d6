/*
 * Measures rendered signals for the renderer tests. Spectra come from a Hann window and a radix-2
 * transform over the signal zero-padded to a power of two. A peak is then refined between the bins
 * by evaluating the windowed transform directly at arbitrary frequencies. Pitch can also be read
 * from interpolated upward zero crossings. Level comes from RMS over fixed frames, and timing from
 * the first and last samples above a threshold. Small helpers cut slices and express frequency
 * ratios in cents.
 */
#include "tests/support/signalAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

using tComplex = std::complex<double>;

// In-place radix-2 transform; the size is a power of two.
void fft(std::vector<tComplex>& a) {
    // Bit-reversal permutation: j holds i with its bits reversed, incremented from the top bit
    // with carries moving downward. For n 8: i 1 gives j 4, i 2 gives j 2, i 3 gives j 6, and each
    // pair is swapped once because of the i < j test.
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Butterfly stages over spans of 2, 4, … n, with the twiddle e^(-2πi/length). This is a
    // forward transform with no scaling.
    for (size_t length = 2; length <= n; length <<= 1) {
        const tComplex unit = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(length));
        for (size_t start = 0; start < n; start += length) {
            tComplex w = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                const tComplex even = a[start + k];
                const tComplex odd = a[start + k + length / 2] * w;
                a[start + k] = even + odd;
                a[start + k + length / 2] = even - odd;
                w *= unit;
            }
        }
    }
}

std::vector<double> hannWindowed(const std::vector<float>& signal) {
    const size_t n = signal.size();
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) {
        // The window is sampled at (i + 0.5)/n, so neither end is exactly zero and the window is
        // symmetric. For n 4 the weights are about 0.146, 0.854, 0.854, 0.146.
        const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) /
                                              static_cast<double>(n));
        x[i] = w * signal[i];
    }
    return x;
}

// The log magnitude of the windowed signal's transform at a frequency in cycles per sample.
double logMagnitudeAt(const std::vector<double>& x, double frequency) {
    // A single DFT sum at any frequency, not only at a bin. The phase is advanced by complex
    // multiplication each sample instead of a cosine per sample.
    const tComplex step = std::polar(1.0, -2.0 * std::numbers::pi * frequency);
    tComplex rotor = 1.0;
    tComplex sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += x[i] * rotor;
        rotor *= step;
        if ((i & 1023) == 1023) rotor /= std::abs(rotor); // keeps the rotor on the unit circle
    }
    // The tiny addend keeps the log finite when the sum is exactly zero.
    return std::log(std::abs(sum) + 1e-300);
}

// The vertex offset, in units of the spacing, of the parabola through three points.
double parabolaVertex(double left, double centre, double right) {
    // A denominator of zero or more means the three points are flat or curve upward, which is no
    // peak, so no step is taken. The step is also clamped to one spacing. Example: left 0, centre
    // 1, right 0.5 gives denominator -1.5 and offset 0.5·(-0.5)/(-1.5) ≈ 0.167.
    const double denominator = left - 2.0 * centre + right;
    if (denominator >= 0.0) return 0.0;
    return std::clamp(0.5 * (left - right) / denominator, -1.0, 1.0);
}

// The transform of the windowed signal, zero-padded to a power of two.
std::vector<tComplex> windowedSpectrum(const std::vector<double>& x) {
    // size becomes the smallest power of two not below the length; 3000 samples give 4096. The
    // extra elements stay zero.
    size_t size = 1;
    while (size < x.size())
        size <<= 1;
    std::vector<tComplex> spectrum(size);
    std::copy(x.begin(), x.end(), spectrum.begin());
    fft(spectrum);
    return spectrum;
}

} // namespace

tPowerSpectrum powerSpectrum(const std::vector<float>& signal, double sampleRate) {
    tPowerSpectrum result;
    if (signal.empty()) return result;
    const std::vector<tComplex> spectrum = windowedSpectrum(hannWindowed(signal));
    // The bin width follows the padded size: 44100 Hz over 4096 bins is about 10.77 Hz.
    result.binHz = sampleRate / static_cast<double>(spectrum.size());
    // Keeps bins 0 through size/2 inclusive, that is, DC through Nyquist, as squared magnitudes.
    for (size_t k = 0; k <= spectrum.size() / 2; ++k)
        result.bins.push_back(std::norm(spectrum[k]));
    return result;
}

double tPowerSpectrum::band(double loHz, double hiHz) const {
    if (bins.empty() || binHz <= 0.0) return 0.0;
    // The bins whose frequency lies within the band, ends included. With binHz 10, 95 to 125 Hz
    // covers bins 10 to 12. The top is clamped to the last bin, and an empty range sums to 0.
    const auto first = static_cast<size_t>(std::max(0.0, std::ceil(loHz / binHz)));
    const auto last = std::min(bins.size() - 1, static_cast<size_t>(std::max(0.0, std::floor(hiHz / binHz))));
    double sum = 0.0;
    for (size_t k = first; k <= last; ++k)
        sum += bins[k];
    return sum;
}

double centroidOfMagnitudes(const tPowerSpectrum& spectrum) {
    double weighted = 0.0, total = 0.0;
    for (size_t k = 0; k < spectrum.bins.size(); ++k) {
        // The centroid weights by amplitude, not power, so weak partials count more than they
        // would with power weights.
        const double magnitude = std::sqrt(spectrum.bins[k]);
        weighted += magnitude * static_cast<double>(k) * spectrum.binHz;
        total += magnitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

double dftPeakHz(const std::vector<float>& signal, double sampleRate, double loHz, double hiHz) {
    if (signal.empty()) return 0.0;
    const std::vector<double> x = hannWindowed(signal);
    const std::vector<tComplex> spectrum = windowedSpectrum(x);
    const size_t size = spectrum.size();
    const double binHz = sampleRate / static_cast<double>(size);
    // The search starts at bin 1, which skips DC, and stops one bin below Nyquist. A band with no
    // bins returns 0.
    const auto first = static_cast<size_t>(std::max(1.0, std::ceil(loHz / binHz)));
    const auto last =
        static_cast<size_t>(std::min(static_cast<double>(size / 2 - 1), std::floor(hiHz / binHz)));
    if (first > last) return 0.0;
    size_t peak = first;
    for (size_t k = first; k <= last; ++k)
        if (std::abs(spectrum[k]) > std::abs(spectrum[peak])) peak = k;

    // Between the bins: parabolic steps on the log magnitude of the transform itself, each over a
    // narrower spacing around the last vertex.
    const double n = static_cast<double>(size);
    // The frequency here is in cycles per sample. Six rounds shrink the spacing from 1/n to
    // 1/(1024·n), and each round moves the estimate at most one current spacing.
    double frequency = static_cast<double>(peak) / n;
    double spacing = 1.0 / n;
    for (int round = 0; round < 6; ++round) {
        const double left = logMagnitudeAt(x, frequency - spacing);
        const double centre = logMagnitudeAt(x, frequency);
        const double right = logMagnitudeAt(x, frequency + spacing);
        frequency += parabolaVertex(left, centre, right) * spacing;
        spacing *= 0.25;
    }
    return frequency * sampleRate;
}

std::vector<double> zeroCrossingPeriods(const std::vector<float>& signal) {
    std::vector<double> crossings;
    for (size_t i = 1; i < signal.size(); ++i) {
        const double a = signal[i - 1];
        const double b = signal[i];
        // Only upward crossings count, placed by linear interpolation. For a = -0.2 and b = 0.6 at
        // i = 5, the crossing is at 4 + 0.25 = 4.25.
        if (a < 0.0 && b >= 0.0) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    std::vector<double> periods;
    // Periods run between successive upward crossings. Fewer than two crossings give no periods,
    // and meanPeriod then returns 0.
    for (size_t k = 1; k < crossings.size(); ++k)
        periods.push_back(crossings[k] - crossings[k - 1]);
    return periods;
}

double meanPeriod(const std::vector<float>& signal) {
    const std::vector<double> periods = zeroCrossingPeriods(signal);
    if (periods.empty()) return 0.0;
    double sum = 0.0;
    for (const double p : periods)
        sum += p;
    return sum / static_cast<double>(periods.size());
}

std::vector<double> rmsFrames(const std::vector<float>& signal, double sampleRate, double frameSeconds) {
    // The frame length is rounded and is at least one sample; 44100 × 0.01 gives 441. A trailing
    // partial frame is dropped.
    const auto frame = static_cast<size_t>(std::max(1.0, std::round(sampleRate * frameSeconds)));
    std::vector<double> levels;
    for (size_t start = 0; start + frame <= signal.size(); start += frame) {
        double sum = 0.0;
        for (size_t i = start; i < start + frame; ++i)
            sum += static_cast<double>(signal[i]) * signal[i];
        levels.push_back(std::sqrt(sum / static_cast<double>(frame)));
    }
    return levels;
}

long onsetIndex(const std::vector<float>& signal, size_t from, double threshold) {
    // The test is strictly above the threshold. A start at or past the end returns -1.
    for (size_t i = from; i < signal.size(); ++i)
        if (std::fabs(signal[i]) > threshold) return static_cast<long>(i);
    return -1;
}

long lastSoundIndex(const std::vector<float>& signal, double threshold) {
    for (size_t i = signal.size(); i > 0; --i)
        if (std::fabs(signal[i - 1]) > threshold) return static_cast<long>(i - 1);
    return -1;
}

std::vector<float> slice(const std::vector<float>& signal, size_t from, size_t to) {
    // Both bounds are clamped, so out-of-range positions give a shorter or empty slice.
    to = std::min(to, signal.size());
    from = std::min(from, to);
    return {signal.begin() + static_cast<std::ptrdiff_t>(from),
            signal.begin() + static_cast<std::ptrdiff_t>(to)};
}

double centsBetween(double hz, double referenceHz) {
    // 1200 cents to the octave: 880 Hz against 440 Hz gives 1200.
    return 1200.0 * std::log2(hz / referenceHz);
}
