#include "effects/ifxFactory.h"

#include "effects/CIFX.h"
#include "effects/delays.h"
#include "effects/dynamics.h"
#include "effects/efxTables.h"
#include "effects/filters.h"
#include "effects/lofi.h"
#include "effects/modulation.h"
#include "effects/reverbs.h"

#include <cstring>

namespace {

bool isSeparator(int type) {
    return type > 0 && type < numIFXTypes && std::strcmp(ifxName[type], "-") == 0;
}

// The type number the factory makes for a requested number.
int effectiveType(int type) {
    if (type <= 0 || type >= numIFXTypes) return 0;
    return isSeparator(type) ? type + 1 : type;
}

CIFX* makeEffect(int type) {
    switch (type) {
    case 2:
        return new CIFXSFilter12;
    case 3:
        return new CIFXSFilter24;
    case 4:
        return new CIFX3EQ;
    case 6:
        return new CIFXPeakCompressor;
    case 7:
        return new CIFXRMSCompressor;
    case 9:
        return new CIFXOverdrive(driveCurve(0));
    case 10:
        return new CIFXDistortion(driveCurve(1));
    case 11:
        return new CIFXAmpDistortion(driveCurve(1));
    case 13:
        return new CIFXCrusher;
    case 14:
        return new CIFXLPNoise;
    case 16:
        return new CIFXSImage;
    case 17:
        return new CIFXAutoWah;
    case 19:
        return new CIFXChorus;
    case 20:
        return new CIFXFlanger;
    case 21:
        return new CIFXPhaser;
    case 23:
        return new CIFXTremolo;
    case 24:
        return new CIFXAutoPan;
    case 26:
        return new CIFXDelay;
    case 27:
        return new CIFXStereoDelay;
    case 28:
        return new CIFXPPDelay;
    case 30:
        return new CIFXGateReverb;
    case 31:
        return new CIFXRoomReverb;
    case 32:
        return new CIFXHallReverb;
    case 33:
        return new CIFXSpringReverb;
    default:
        return new CIFX;
    }
}

} // namespace

bool _setIFX(tIFX* slot, int type) {
    delete slot->effect;
    slot->effect = nullptr;

    slot->type = effectiveType(type);
    slot->effect = makeEffect(slot->type);
    if (slot->on) slot->effect->init();
    return true;
}
