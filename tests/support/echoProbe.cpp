/*
 * Measures echoes and decays in sample buffers. findEcho finds the first sample that rises past a
 * threshold, then cross-correlates the burst around it. decayTime fits a line to the Schroeder
 * backward energy integral. tailEnd finds the last sample within a level of the peak. The three
 * functions share no state.
 */
#include "tests/support/echoProbe.h"

#include <algorithm>
#include <cmath>

tEcho findEcho(const std::vector<float>& burst, const std::vector<float>& output, size_t from,
               double threshold) {
    const size_t n = burst.size();
    // An empty burst, or an output shorter than the burst, returns the default tEcho with lag -1.
    if (n == 0 || output.size() < n) return {};
    double peak = 0.0;
    double energy = 0.0;
    for (float b : burst) {
        peak = std::max(peak, std::fabs(static_cast<double>(b)));
        energy += static_cast<double>(b) * b;
    }

    size_t onset = from;
    while (onset < output.size() && std::fabs(output[onset]) < threshold * peak)
        ++onset;
    if (onset >= output.size()) return {};

    // The echo begins at its lag, a few samples before it reaches the threshold; a filter in the
    // echo path may move the correlation peak a little later.
    const size_t first = std::max(from, onset >= n ? onset - n : 0);
    const size_t last = std::min(onset + 16, output.size() - n);
    tEcho best;
    double bestCorrelation = -1.0;
    for (size_t lag = first; lag <= last; ++lag) {
        double correlation = 0.0;
        for (size_t k = 0; k < n; ++k)
            correlation += static_cast<double>(burst[k]) * output[lag + k];
        if (correlation > bestCorrelation) {
            bestCorrelation = correlation;
            // If the output holds g x burst at the lag, the correlation is g x energy, so the gain
            // comes out as g.
            best = {static_cast<int>(lag), correlation / energy};
        }
    }
    return best;
}

double decayTime(const std::vector<float>& signal, double sampleRate, size_t from) {
    if (from >= signal.size()) return 0.0;
    // remaining[i] holds the energy from sample from + i to the end. The extra zero slot at the
    // end starts the backward sum.
    std::vector<double> remaining(signal.size() - from + 1, 0.0);
    for (size_t i = signal.size(); i-- > from;)
        remaining[i - from] = remaining[i - from + 1] + static_cast<double>(signal[i]) * signal[i];
    const double total = remaining[0];
    if (total <= 0.0) return 0.0;

    double sumX = 0.0, sumY = 0.0, sumXX = 0.0, sumXY = 0.0;
    int points = 0;
    for (size_t i = 0; i + 1 < remaining.size(); ++i) {
        const double db = 10.0 * std::log10(remaining[i] / total);
        if (db > -5.0) continue;
        if (db < -25.0) break;
        const double t = static_cast<double>(i) / sampleRate;
        sumX += t;
        sumY += db;
        sumXX += t * t;
        sumXY += t * db;
        ++points;
    }
    if (points < 2) return 0.0;
    // This is the least-squares slope in dB per second. A slope of -120 dB/s gives -60 / -120 =
    // 0.5 s.
    const double slope = (points * sumXY - sumX * sumY) / (points * sumXX - sumX * sumX);
    return slope < 0.0 ? -60.0 / slope : 0.0;
}

size_t tailEnd(const std::vector<float>& signal, double dbBelowPeak, size_t from) {
    const float peak = peakOf(signal, from, signal.size());
    // The floor is an amplitude: a dbBelowPeak of 20 gives a floor of peak x 0.1.
    const double floor = peak * std::pow(10.0, -dbBelowPeak / 20.0);
    size_t end = from;
    for (size_t i = from; i < signal.size(); ++i)
        if (peak > 0.0f && std::fabs(signal[i]) >= floor) end = i;
    return end;
}
