#pragma once

// Small signal parts that the sound sets are computed with: peak scaling to 16-bit frames and
// one-pole filters. Everything is plain double arithmetic in a fixed order, so every run and
// machine gives the same frames.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

inline double largestMagnitude(const std::vector<double>& signal) {
    double largest = 0.0;
    for (const double x : signal)
        largest = std::max(largest, std::fabs(x));
    return largest;
}

// Multiplies the signal by `scale` and rounds it to frames, limited to +-peak.
inline std::vector<int16_t> scaledFrames(const std::vector<double>& signal, double scale, int peak) {
    std::vector<int16_t> frames(signal.size());
    for (size_t k = 0; k < signal.size(); ++k) {
        const long value = std::lround(signal[k] * scale);
        frames[k] = static_cast<int16_t>(std::clamp<long>(value, -peak, peak));
    }
    return frames;
}

// Scales the signal so that its largest magnitude is exactly `peak` and rounds it to frames.
inline std::vector<int16_t> toFrames(const std::vector<double>& signal, int peak) {
    const double largest = largestMagnitude(signal);
    return scaledFrames(signal, largest > 0.0 ? peak / largest : 0.0, peak);
}

// Fades the last `frames` of the signal out along a raised cosine that reaches exactly 0 at the
// very last frame, so that a one-shot never ends in a click.
inline void fadeOutTail(std::vector<double>& signal, size_t frames) {
    const size_t fade = std::min(frames, signal.size());
    for (size_t i = 0; i < fade; ++i) {
        const double x = fade > 1 ? static_cast<double>(i) / static_cast<double>(fade - 1) : 1.0;
        signal[signal.size() - fade + i] *= 0.5 * (1.0 + std::cos(std::numbers::pi * x));
    }
}

// One-pole high-pass and low-pass filters with their corner in Hz at a sample rate.
class tHighPass {
public:
    tHighPass(double corner, double rate) {
        const double rc = 1.0 / (kTwoPi * corner);
        a = rc / (rc + 1.0 / rate);
    }
    double operator()(double x) {
        y = a * (y + x - previous);
        previous = x;
        return y;
    }

private:
    double a, y = 0.0, previous = 0.0;
};

class tLowPass {
public:
    tLowPass(double corner, double rate) {
        const double dt = 1.0 / rate;
        a = dt / (1.0 / (kTwoPi * corner) + dt);
    }
    double operator()(double x) { return y += a * (x - y); }

private:
    double a, y = 0.0;
};

// A two-pole band-pass (0 dB at its centre) with its centre in Hz and its width as a quality.
class tBandPass {
public:
    tBandPass(double centre, double quality, double rate) {
        const double w = kTwoPi * centre / rate, alpha = std::sin(w) / (2.0 * quality);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        a1 = -2.0 * std::cos(w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double operator()(double x) {
        const double y = b0 * (x - x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double b0, a1, a2, x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
