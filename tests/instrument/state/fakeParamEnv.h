#pragma once

// A fake channel state for the conversions, and the fixture of their tests.

#include "dsp/lookupTables.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/paramText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

// The conversions with a fake channel state in which channel 10 plays drums.
class ParamConversion : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
    void SetUp() override { env.mode[drumChan] = 1; }

    std::string display(int index, float value) {
        char text[kParamTextSize];
        const bool filled = paramValue2string(env, index, value, text);
        EXPECT_EQ(filled, text[0] != '\0') << index;
        return text;
    }
    std::string name(int index, bool bare) {
        char text[kParamTextSize];
        paramName(env, index, bare, text);
        return text;
    }
    std::string label(int index) {
        char text[kParamTextSize];
        paramLabel(env, index, text);
        return text;
    }
    int intForm(int index, float value) {
        int i = -999;
        paramValue2param(env, index, value, nullptr, &i, nullptr);
        return i;
    }

    FakeParamEnv env;
};
