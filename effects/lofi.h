#pragma once

// Lo-fi and stereo kinds: the sample-rate and resolution reducer ("CRUSHER"), the record noise
// ("LP NOISE") and the stereo image ("STEREO IMAGE").
// No processing of their own yet: every class here has the behaviour of its base and passes
// audio unchanged.

#include "effects/CIFX.h"

class CIFXLofiPr : public CIFX {
public:
    ~CIFXLofiPr() override;
};

class CIFXCrusher : public CIFXLofiPr {
public:
    ~CIFXCrusher() override;
};

class CIFXLPNoise : public CIFXLofiPr {
public:
    ~CIFXLPNoise() override;
};

class CIFXSImage : public CIFX {
public:
    ~CIFXSImage() override;
};
