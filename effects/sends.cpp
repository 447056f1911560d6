#include "effects/sends.h"

CSFXChorus::~CSFXChorus() = default;

CSFXReverb::~CSFXReverb() = default;
