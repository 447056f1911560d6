/*
 * Turns a requested insert type number into an effect object and installs it in a slot.
 * effectiveType maps the number onto a kind that exists, makeEffect constructs it, and _setIFX
 * swaps it in. When a plain CIFX replaces another plain CIFX, _setIFX reuses the storage in place.
 */
#include "effects/ifxFactory.h"

#include "effects/CIFX.h"
#include "effects/delays.h"
#include "effects/dynamics.h"
#include "effects/efxTables.h"
#include "effects/filters.h"
#include "effects/ifxType.h"
#include "effects/lofi.h"
#include "effects/modulation.h"
#include "effects/reverbs.h"

#include <cstring>
#include <new>
#include <typeinfo>

namespace {

bool isSeparator(int type) {
    return type > 0 && type < numIFXTypes && std::strcmp(ifxName[type], "-") == 0;
}

// The type number the factory makes for a requested number.
int effectiveType(int type) {
    // Numbers at or below 0, or at 34 and above, make the off effect. A separator such as 5
    // becomes 6, PEAK COMPRESSOR. No two separators are adjacent and 33 is not one, so adding one
    // always lands on a real kind.
    if (type <= ifxOff || type >= numIFXTypes) return ifxOff;
    return isSeparator(type) ? type + 1 : type;
}

CIFX* makeEffect(int type) {
    switch (type) {
    case ifxSFilter12:
        return new CIFXSFilter12;
    case ifxSFilter24:
        return new CIFXSFilter24;
    case ifx3BandEQ:
        return new CIFX3EQ;
    case ifxPeakCompressor:
        return new CIFXPeakCompressor;
    case ifxRMSCompressor:
        return new CIFXRMSCompressor;
    // Overdrive reads curve 0 of the shared drive table, and both distortions read curve 1.
    case ifxOverdrive:
        return new CIFXOverdrive(driveCurve(0));
    case ifxDistortion:
        return new CIFXDistortion(driveCurve(1));
    case ifxAmpDistortion:
        return new CIFXAmpDistortion(driveCurve(1));
    case ifxCrusher:
        return new CIFXCrusher;
    case ifxLPNoise:
        return new CIFXLPNoise;
    case ifxStereoImage:
        return new CIFXSImage;
    case ifxAutoWah:
        return new CIFXAutoWah;
    case ifxChorus:
        return new CIFXChorus;
    case ifxFlanger:
        return new CIFXFlanger;
    case ifxPhaser:
        return new CIFXPhaser;
    case ifxTremolo:
        return new CIFXTremolo;
    case ifxAutoPan:
        return new CIFXAutoPan;
    case ifxDelay:
        return new CIFXDelay;
    case ifxStereoDelay:
        return new CIFXStereoDelay;
    case ifxPingPongDelay:
        return new CIFXPPDelay;
    case ifxGateReverb:
        return new CIFXGateReverb;
    case ifxRoomReverb:
        return new CIFXRoomReverb;
    case ifxHallReverb:
        return new CIFXHallReverb;
    case ifxSpringReverb:
        return new CIFXSpringReverb;
    // Reached only for ifxOff, because effectiveType yields no other number outside these cases.
    default:
        return new CIFX;
    }
}

} // namespace

bool _setIFX(tIFX* slot, int type) {
    const int made = effectiveType(type);
    // typeid matches only an effect whose dynamic type is exactly CIFX, so a subclass always goes
    // through delete and new.
    if (made == ifxOff && slot->effect != nullptr && typeid(*slot->effect) == typeid(CIFX)) {
        // A plain insert made anew in the place of the one it replaces: the same as a new one, and
        // no trip to the heap for the audio thread, where a GM reset sets every channel's inserts.
        slot->effect->~CIFX();
        slot->effect = new (slot->effect) CIFX;
    } else {
        delete slot->effect;
        // The slot is cleared before makeEffect so that a throwing allocation leaves no pointer to
        // the deleted effect.
        slot->effect = nullptr;
        slot->effect = makeEffect(made);
    }
    slot->type = made;
    if (slot->on) slot->effect->init();
    return true;
}
