/*
 * Keeps tempo and time-signature changes as lists sorted by time. The constructor opens each list
 * with a point at 0 s, so every lookup finds a point. Each tempo point stores the quarter-note
 * position at its start, which ppqAt extends at that point's tempo.
 */
#include "tools/host/TempoMap.h"

#include <algorithm>

TempoMap::TempoMap(double bpm, int numerator, int denominator)
    : tempos{{0.0, 0.0, bpm}}, signatures{{0.0, numerator, denominator}} {}

void TempoMap::setTempo(double seconds, double bpm) {
    // The position is taken before the change, from the tempo in force until seconds: at 120 bpm
    // from 0, a change at 2 s starts at 4 quarters.
    const double ppq = ppqAt(seconds);
    if (tempos.back().seconds >= seconds)
        tempos.back() = {tempos.back().seconds, tempos.back().ppq, bpm};
    else
        tempos.push_back({seconds, ppq, bpm});
}

void TempoMap::setTimeSignature(double seconds, int numerator, int denominator) {
    if (signatures.back().seconds >= seconds)
        signatures.back() = {signatures.back().seconds, numerator, denominator};
    else
        signatures.push_back({seconds, numerator, denominator});
}

const TempoMap::TempoPoint& TempoMap::tempoPointAt(double seconds) const {
    // The search starts after the first point, so after - 1 is at least the first point, even for
    // a time before 0 s.
    const auto after = std::upper_bound(tempos.begin() + 1, tempos.end(), seconds,
                                        [](double s, const TempoPoint& p) { return s < p.seconds; });
    return *(after - 1);
}

const TempoMap::SignaturePoint& TempoMap::signatureAt(double seconds) const {
    const auto after = std::upper_bound(signatures.begin() + 1, signatures.end(), seconds,
                                        [](double s, const SignaturePoint& p) { return s < p.seconds; });
    return *(after - 1);
}

double TempoMap::tempoAt(double seconds) const {
    return tempoPointAt(seconds).bpm;
}

double TempoMap::ppqAt(double seconds) const {
    const TempoPoint& point = tempoPointAt(seconds);
    // For example, a point at 2 s and 4 quarters with 90 bpm gives 4 + 2 * 90 / 60 = 7 quarters at
    // 4 s.
    return point.ppq + (seconds - point.seconds) * point.bpm / 60.0;
}

int TempoMap::numeratorAt(double seconds) const {
    return signatureAt(seconds).numerator;
}

int TempoMap::denominatorAt(double seconds) const {
    return signatureAt(seconds).denominator;
}
