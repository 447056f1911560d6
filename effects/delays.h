#pragma once

// Tempo-synchronised echo kinds: "DELAY", "STEREO DELAY" and "PING-PONG DELAY".
// No processing of their own yet: every class here has the behaviour of its base and passes
// audio unchanged.

#include "effects/CIFX.h"

class CIFXDelayPr : public CIFX {
public:
    ~CIFXDelayPr() override;
};

class CIFXDelay : public CIFXDelayPr {
public:
    ~CIFXDelay() override;
};

class CIFXStereoDelay : public CIFXDelayPr {
public:
    ~CIFXStereoDelay() override;
};

class CIFXPPDelay : public CIFXDelayPr {
public:
    ~CIFXPPDelay() override;
};
