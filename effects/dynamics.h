#pragma once

// Level and waveform kinds: the peak and RMS compressors and the drives ("OVERDRIVE",
// "DISTORTION", "AMP DISTORTION"), which shape the signal through a curve of driveGainTable.
// No processing of their own yet: every class here has the behaviour of its base and passes
// audio unchanged.

#include "effects/CIFX.h"

class CIFXDynamicPr : public CIFX {
public:
    ~CIFXDynamicPr() override;
};

class CIFXPeakCompressor : public CIFXDynamicPr {
public:
    ~CIFXPeakCompressor() override;
};

class CIFXRMSCompressor : public CIFXDynamicPr {
public:
    ~CIFXRMSCompressor() override;
};

class CIFXDrivePr : public CIFX {
public:
    // `shape` is one curve of driveGainTable (65,536 entries), given at creation.
    explicit CIFXDrivePr(const float* shape) : curve(shape) {}
    ~CIFXDrivePr() override;

    const float* shapingCurve() const { return curve; }

protected:
    const float* curve;
};

class CIFXOverdrive : public CIFXDrivePr {
public:
    using CIFXDrivePr::CIFXDrivePr;
    ~CIFXOverdrive() override;
};

class CIFXDistortion : public CIFXDrivePr {
public:
    using CIFXDrivePr::CIFXDrivePr;
    ~CIFXDistortion() override;
};

class CIFXAmpDistortion : public CIFXDrivePr {
public:
    using CIFXDrivePr::CIFXDrivePr;
    ~CIFXAmpDistortion() override;
};
