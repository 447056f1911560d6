#pragma once

// The host of the benchmarks that drive a whole instance: it answers only its version, so the
// instance sees no time information and every output connected.

#include "platform/vst24/VstHost.h"

class tBenchHost final : public VstHost {
public:
    ~tBenchHost() override { unload(); }

protected:
    intptr_t hostCall(int32_t opcode, int32_t, intptr_t, void*, float) override {
        return opcode == audioMasterVersion ? kVstVersion : 0;
    }
};
