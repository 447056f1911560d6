/*
 * Answers the parameter conversions from a live engine state. Channel mode and LFO tempo sync are
 * read straight from the channel, and effect value texts are handed to the insert or send effect
 * when the slot holds one.
 */
#include "instrument/state/liveParamEnv.h"

#include "effects/CIFX.h"
#include "effects/CSFX.h"

#include <algorithm>

// The effects write at most kEfxTextSize bytes.
static_assert(kEfxTextSize <= kParamTextSize);

int tLiveParamEnv::chanMode(int chan) const {
    return live.chan[chan].mode;
}

bool tLiveParamEnv::chanLFOBPMSync(int chan) const {
    return sharedFlag(live.chan[chan].melody.lfoBPMSync);
}

bool tLiveParamEnv::insertText(int chan, int slot, int param, float value, char* text) const {
    CIFX* effect = live.chan[chan].ifx[slot].effect;
    // An empty slot answers false and leaves text as it was.
    if (!effect) return false;
    effect->value2string(param, value, text);
    return true;
}

bool tLiveParamEnv::sendText(int send, int param, float value, char* text) const {
    CSFX* effect = live.sfx[send].effect;
    if (!effect) return false;
    effect->value2string(param, value, text);
    return true;
}

bool tLiveParamEnv::wavetableName(int, char*) const {
    return false;
}
