#pragma once

// The conversions' view of an instance: channel modes, LFO sync and the effects come from the
// live engine state. Wavetable names come from the banks the instrument has loaded, which the
// instrument adds.

#include "instrument/engineState.h"
#include "instrument/state/paramText.h"

class tLiveParamEnv : public tParamEnv {
public:
    explicit tLiveParamEnv(const tEngineState& live) : live(live) {}

    int chanMode(int chan) const override;
    bool chanLFOBPMSync(int chan) const override;
    bool insertText(int chan, int slot, int param, float value, char* text) const override;
    bool sendText(int send, int param, float value, char* text) const override;
    // Knows no wavetable: the instrument's own view answers from its banks.
    bool wavetableName(int number, char* text) const override;

private:
    const tEngineState& live;
};
