#pragma once

// The instrument's shared send effects: the chorus and the reverb.
// No processing of their own yet: every class here has the behaviour of its base and passes
// audio unchanged.

#include "effects/CSFX.h"

class CSFXChorus : public CSFX {
public:
    ~CSFXChorus() override;
};

class CSFXReverb : public CSFX {
public:
    ~CSFXReverb() override;
};
