// Tempo and time signature over the time of a song, as the host reports them to the plug-in.
#pragma once

#include <vector>

class TempoMap {
public:
    explicit TempoMap(double bpm = 120.0, int numerator = 4, int denominator = 4);

    // Changes from the given time on; changes are added in time order. A change at the time of
    // the previous one replaces it.
    void setTempo(double seconds, double bpm);
    void setTimeSignature(double seconds, int numerator, int denominator);

    double tempoAt(double seconds) const;
    // Song position in quarter notes.
    double ppqAt(double seconds) const;
    int numeratorAt(double seconds) const;
    int denominatorAt(double seconds) const;

private:
    struct TempoPoint {
        double seconds, ppq, bpm;
    };
    struct SignaturePoint {
        double seconds;
        int numerator, denominator;
    };
    const TempoPoint& tempoPointAt(double seconds) const;
    const SignaturePoint& signatureAt(double seconds) const;

    std::vector<TempoPoint> tempos;
    std::vector<SignaturePoint> signatures;
};
