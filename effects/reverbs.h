#pragma once

// Insert reverbs: the gated comb reverb and the feedback-network reverbs (room, hall, spring).
// No processing of their own yet: every class here has the behaviour of its base and passes
// audio unchanged.

#include "effects/CIFX.h"

class CIFXGateReverb : public CIFX {
public:
    ~CIFXGateReverb() override;
};

class CIFXFdnReverbPr : public CIFX {
public:
    ~CIFXFdnReverbPr() override;
};

class CIFXRoomReverb : public CIFXFdnReverbPr {
public:
    ~CIFXRoomReverb() override;
};

class CIFXHallReverb : public CIFXFdnReverbPr {
public:
    ~CIFXHallReverb() override;
};

class CIFXSpringReverb : public CIFXFdnReverbPr {
public:
    ~CIFXSpringReverb() override;
};
