#include "effects/reverbs.h"

CIFXGateReverb::~CIFXGateReverb() = default;

CIFXFdnReverbPr::~CIFXFdnReverbPr() = default;

CIFXRoomReverb::~CIFXRoomReverb() = default;

CIFXHallReverb::~CIFXHallReverb() = default;

CIFXSpringReverb::~CIFXSpringReverb() = default;
