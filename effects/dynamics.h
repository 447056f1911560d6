#pragma once

// Level and waveform kinds: the peak and RMS compressors and the drives ("OVERDRIVE",
// "DISTORTION", "AMP DISTORTION"), which shape the signal through a curve of driveGainTable.

#include "effects/CIFX.h"

// Parameters THRSH, RATIO and REL. Above the threshold t the gain falls to t + (1 - t) / ratio
// within 1 ms; below it the gain climbs back to 1 within the release time. The output is the
// input x gain / t: the make-up gain brings the threshold level to full scale.
class CIFXDynamicPr : public CIFX {
public:
    ~CIFXDynamicPr() override;

    void init() override;
    void value2string(int index, float value, char* text) override;

protected:
    // Compresses `count` samples; `detect` turns the mean magnitude of a sample pair, on the
    // 16-bit scale, into the level compared with the threshold.
    template <typename Detector> void compress(float* left, float* right, int count, Detector detect);

    float gain = 1.0f;
};

class CIFXPeakCompressor : public CIFXDynamicPr {
public:
    ~CIFXPeakCompressor() override;

    void process(float* left, float* right, int count) override;
};

class CIFXRMSCompressor : public CIFXDynamicPr {
public:
    ~CIFXRMSCompressor() override;

    void init() override;
    void process(float* left, float* right, int count) override;

private:
    float average = 0.0f; // the averaged level, on the 16-bit scale
};

// Parameters DRIVE, TONE and LEVEL. The input, amplified by 1 + M x DRIVE, indexes the shaping
// curve on a 16-bit scale; a low-pass tone section follows, from K x the cutoff law + 1 kHz.
// LEVEL is applied squared.
class CIFXDrivePr : public CIFX {
public:
    // `shape` is one curve of driveGainTable (65,536 entries), given at creation; `driveFactor`
    // and `toneFactor` are the kind's M and K.
    CIFXDrivePr(const float* shape, float m, float k) : curve(shape), driveFactor(m), toneFactor(k) {}
    ~CIFXDrivePr() override;

    void init() override;
    void value2string(int index, float value, char* text) override;
    void setParamValue(const float* values) override;
    void process(float* left, float* right, int count) override;

    const float* shapingCurve() const { return curve; }

    // Entry of a shaping curve for a sample on the 16-bit scale: rounded half away from zero
    // and limited to the curve while still a float, so the conversion is always defined. A
    // sample that is not finite takes the middle entry, which is silence.
    static int curveIndex(float scaled);

protected:
    const float* curve;

private:
    tLowPassCoefs toneCoefs(float tone) const;

    const float driveFactor;
    const float toneFactor;
    tLowPassState toneL, toneR;
};

class CIFXOverdrive : public CIFXDrivePr {
public:
    explicit CIFXOverdrive(const float* shape) : CIFXDrivePr(shape, 3.0f, 0.5f) {}
    ~CIFXOverdrive() override;
};

class CIFXDistortion : public CIFXDrivePr {
public:
    explicit CIFXDistortion(const float* shape) : CIFXDrivePr(shape, 7.0f, 0.9f) {}
    ~CIFXDistortion() override;
};

// The distortion's curve behind a darker tone filter (1 to 5.3 kHz).
class CIFXAmpDistortion : public CIFXDrivePr {
public:
    explicit CIFXAmpDistortion(const float* shape) : CIFXDrivePr(shape, 7.0f, 0.215f) {}
    ~CIFXAmpDistortion() override;
};
