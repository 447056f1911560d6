#include "effects/dynamics.h"

CIFXDynamicPr::~CIFXDynamicPr() = default;

CIFXPeakCompressor::~CIFXPeakCompressor() = default;

CIFXRMSCompressor::~CIFXRMSCompressor() = default;

CIFXDrivePr::~CIFXDrivePr() = default;

CIFXOverdrive::~CIFXOverdrive() = default;

CIFXDistortion::~CIFXDistortion() = default;

CIFXAmpDistortion::~CIFXAmpDistortion() = default;
