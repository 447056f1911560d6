#include "effects/delays.h"

CIFXDelayPr::~CIFXDelayPr() = default;

CIFXDelay::~CIFXDelay() = default;

CIFXStereoDelay::~CIFXStereoDelay() = default;

CIFXPPDelay::~CIFXPPDelay() = default;
