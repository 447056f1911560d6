#pragma once

// Running values move toward their targets by at most a fixed share of their range per sample, so
// that a change of a setting never clicks.

#include <algorithm>

// Largest change of a smoothed value per sample, in parts of its full range.
inline constexpr float maxSlewPerSample = 0.0003f;

// Moves `value` toward `target` by at most `step`, never past it.
inline float moveToward(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}
inline double moveToward(double value, double target, double step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}
