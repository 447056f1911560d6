#pragma once

// Measurements on rendered signals: pitch (a spectral peak, or the periods between zero
// crossings), level in short frames, the first sample that sounds. Band power is bandPower of
// audioProbe.h.

#include <cstddef>
#include <vector>

// The frequency of the strongest component between loHz and hiHz: the peak of the signal's
// Hann-windowed spectrum, refined between the bins by parabolic steps on the log magnitude. Over a
// second or more of a steady tone it is good to a hundredth of a cent. 0 for an empty signal.
double dftPeakHz(const std::vector<float>& signal, double sampleRate, double loHz, double hiHz);

// The power spectrum of the Hann-windowed signal, zero-padded to a power of two: bin k holds the
// squared magnitude at k x binHz, for k = 0 .. size / 2. Sidelobes fall fast, so weak components
// between strong ones stay visible.
struct tPowerSpectrum {
    std::vector<double> bins;
    double binHz = 0.0;

    // The summed power of the bins from loHz to hiHz (both included).
    double band(double loHz, double hiHz) const;
};
tPowerSpectrum powerSpectrum(const std::vector<float>& signal, double sampleRate);

// The centroid in Hz of the spectrum's magnitudes (not its power): how bright a sound is heard,
// weighing its weaker partials more than a power centroid does.
double centroidOfMagnitudes(const tPowerSpectrum& spectrum);

// The distances in samples between successive upward zero crossings, each crossing placed between
// its two samples by linear interpolation.
std::vector<double> zeroCrossingPeriods(const std::vector<float>& signal);

// The mean of zeroCrossingPeriods; 0 with fewer than two crossings.
double meanPeriod(const std::vector<float>& signal);

// The root mean square of each whole frame of frameSeconds (1 ms by default).
std::vector<double> rmsFrames(const std::vector<float>& signal, double sampleRate,
                              double frameSeconds = 0.001);

// The level below which a rendered signal counts as silent: every bus starts from the engine's
// tiny anti-denormal noise, so "silent" is never exactly 0.
inline constexpr double silenceLevel = 1e-9;

// The first index at or after `from` whose magnitude is above `threshold`; -1 when none is.
long onsetIndex(const std::vector<float>& signal, size_t from = 0, double threshold = silenceLevel);

// The last index whose magnitude is above `threshold`; -1 when none is.
long lastSoundIndex(const std::vector<float>& signal, double threshold = silenceLevel);

// Samples [from, to) of a signal.
std::vector<float> slice(const std::vector<float>& signal, size_t from, size_t to);

// Pitch in cents of a frequency relative to another.
double centsBetween(double hz, double referenceHz);
