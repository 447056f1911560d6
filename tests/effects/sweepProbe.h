#pragma once

// The delay of a swept line, read off a ramp: a ramp passes the line's interpolating read
// unchanged, so the output tells the delay at every sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

inline constexpr float kRampSlope = 1e-4f;

// `length` samples rising by kRampSlope per sample from 0.
inline std::vector<float> testRamp(size_t length) {
    std::vector<float> ramp(length);
    for (size_t n = 0; n < length; ++n)
        ramp[n] = kRampSlope * static_cast<float>(n);
    return ramp;
}

// The delay at every sample of an output made of `dryShare` x the ramp and the rest of the
// line's output.
inline std::vector<double> rampDelays(const std::vector<float>& out, double dryShare = 0.0) {
    std::vector<double> delays(out.size());
    for (size_t n = 0; n < out.size(); ++n) {
        const double ramp = kRampSlope * static_cast<float>(n);
        const double wet = (out[n] - dryShare * ramp) / (1.0 - dryShare);
        delays[n] = static_cast<double>(n) - wet / kRampSlope;
    }
    return delays;
}

// Expects the right channel's sweep to run `shift` samples ahead of the left: from sample `from`
// on, the right delay at every sample is the left delay `shift` samples later (interpolated),
// within 0.2 samples. Returns the largest difference between the two delays at one sample.
inline double expectSweepAhead(const std::vector<double>& left, const std::vector<double>& right, size_t from,
                               double shift, const std::string& name) {
    const auto whole = static_cast<size_t>(shift);
    const double frac = shift - static_cast<double>(whole);
    double apart = 0.0;
    for (size_t n = from; n + whole + 1 < left.size(); ++n) {
        const double leftLater = (1.0 - frac) * left[n + whole] + frac * left[n + whole + 1];
        if (std::fabs(right[n] - leftLater) > 0.2) {
            ADD_FAILURE() << name << " at " << n << ": right delay " << right[n] << ", left " << leftLater;
            break;
        }
        apart = std::max(apart, std::fabs(right[n] - left[n]));
    }
    return apart;
}
