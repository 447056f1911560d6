#include "effects/filters.h"

CIFXSFilterPr::~CIFXSFilterPr() = default;

CIFXSFilter12::~CIFXSFilter12() = default;

CIFXSFilter24::~CIFXSFilter24() = default;

CIFX3EQ::~CIFX3EQ() = default;
