#pragma once

#include "instrument/state/paramSpace.h"
#include "instrument/state/paramText.h"

#include <cstdio>

// Channel state as a table; effect texts name what reached them, so a test sees the routing.
class FakeParamEnv : public tParamEnv {
public:
    int mode[16] = {};
    bool lfoSync[16] = {};
    bool insertHeld = true;

    int chanMode(int chan) const override { return mode[chan]; }
    bool chanLFOBPMSync(int chan) const override { return lfoSync[chan]; }
    bool insertText(int chan, int slot, int param, float value, char* text) const override {
        if (!insertHeld) return false;
        std::snprintf(text, kParamTextSize, "ins%d.%d.%d=%.2f", chan, slot, param, value);
        return true;
    }
    bool sendText(int send, int param, float value, char* text) const override {
        std::snprintf(text, kParamTextSize, "sfx%d.%d=%.2f", send, param, value);
        return true;
    }
    bool wavetableName(int number, char* text) const override {
        if (number != 2) return false;
        std::snprintf(text, kParamTextSize, "Saw");
        return true;
    }
};

// Channel 0 plays melody; the tests set channel 9 to drum mode.
constexpr int melodyChan = 0;
constexpr int drumChan = 9;
constexpr int chan0(int local) {
    return prm::chanIndex(melodyChan, local);
}
constexpr int drum(int local) {
    return prm::chanIndex(drumChan, local);
}
