#include "effects/modulation.h"

CIFXWahPr::~CIFXWahPr() = default;

CIFXAutoWah::~CIFXAutoWah() = default;

CIFXCombPr::~CIFXCombPr() = default;

CIFXChorus::~CIFXChorus() = default;

CIFXFlanger::~CIFXFlanger() = default;

CIFXPhaser::~CIFXPhaser() = default;

CIFXVibratoPr::~CIFXVibratoPr() = default;

CIFXTremolo::~CIFXTremolo() = default;

CIFXAutoPan::~CIFXAutoPan() = default;
