#pragma once

// LFO-driven kinds: auto wah, chorus, flanger, phaser, tremolo and auto pan.
// No processing of their own yet: every class here has the behaviour of its base and passes
// audio unchanged.

#include "effects/CIFX.h"

class CIFXWahPr : public CIFX {
public:
    ~CIFXWahPr() override;
};

class CIFXAutoWah : public CIFXWahPr {
public:
    ~CIFXAutoWah() override;
};

class CIFXCombPr : public CIFX {
public:
    ~CIFXCombPr() override;
};

class CIFXChorus : public CIFXCombPr {
public:
    ~CIFXChorus() override;
};

class CIFXFlanger : public CIFXCombPr {
public:
    ~CIFXFlanger() override;
};

class CIFXPhaser : public CIFX {
public:
    ~CIFXPhaser() override;
};

class CIFXVibratoPr : public CIFX {
public:
    ~CIFXVibratoPr() override;
};

class CIFXTremolo : public CIFXVibratoPr {
public:
    ~CIFXTremolo() override;
};

class CIFXAutoPan : public CIFXVibratoPr {
public:
    ~CIFXAutoPan() override;
};
