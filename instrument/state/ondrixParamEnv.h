#pragma once

// The conversions' view of an instance: its live engine state and the wavetables it finds for a
// wave number. Cheap to make; the instance must outlive it.

#include "instrument/Ondrix.h"
#include "instrument/state/liveParamEnv.h"

class tOndrixParamEnv final : public tLiveParamEnv {
public:
    explicit tOndrixParamEnv(Ondrix& engine) : tLiveParamEnv(engine.stateLive), engine(engine) {}

    bool wavetableName(int number, char* text) const override;

private:
    Ondrix& engine;
};
