#pragma once

// Fixture shared by the effect framework tests: the process-wide tables are built once, and a
// slot is at hand whose effect is freed after each test.

#include "effects/CIFX.h"
#include "effects/efxTables.h"
#include "effects/ifxFactory.h"
#include "instrument/effectSlots.h"
#include "tests/support/audioProbe.h"

#include <gtest/gtest.h>

#include <array>

// An insert effect driven as the engine drives it, block by block: sample rate, tempo, position
// and these parameter values before every process call.
inline tStereoProcess engineDriven(CIFX& fx, float sampleRate, std::array<float, 3> values) {
    return [&fx, sampleRate, values](float* left, float* right, int count) {
        fx.setSampleRate(sampleRate);
        fx.setBPM(120.0);
        fx.setPPQ(0.0);
        fx.setParamValue(values.data());
        fx.process(left, right, count);
    };
}

class EffectFramework : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildLookupTables();
        efxInit();
    }
    void TearDown() override { delete slot.effect; }

    // A new effect of `type` in the slot, switched on.
    CIFX& makeEffect(int type) {
        slot.on = true;
        _setIFX(&slot, type);
        return *slot.effect;
    }

    tIFX slot;
};
