#include "effects/lofi.h"

CIFXLofiPr::~CIFXLofiPr() = default;

CIFXCrusher::~CIFXCrusher() = default;

CIFXLPNoise::~CIFXLPNoise() = default;

CIFXSImage::~CIFXSImage() = default;
