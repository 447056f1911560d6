#pragma once

// Spectrum kinds: the morphing resonant filters ("S'FILTER 12", "S'FILTER 24"), whose output
// moves from low-pass through half the dry signal to high-pass, and the three-band equaliser
// ("3-BAND EQ").
// No processing of their own yet: every class here has the behaviour of its base and passes
// audio unchanged.

#include "effects/CIFX.h"

class CIFXSFilterPr : public CIFX {
public:
    ~CIFXSFilterPr() override;
};

class CIFXSFilter12 : public CIFXSFilterPr {
public:
    ~CIFXSFilter12() override;
};

class CIFXSFilter24 : public CIFXSFilterPr {
public:
    ~CIFXSFilter24() override;
};

class CIFX3EQ : public CIFX {
public:
    ~CIFX3EQ() override;
};
