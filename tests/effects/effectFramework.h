#pragma once

// Fixture shared by the effect framework tests: the process-wide tables are built once, and a
// slot is at hand whose effect is freed after each test.

#include "effects/CIFX.h"
#include "effects/effectSlots.h"
#include "effects/efxTables.h"
#include "effects/ifxFactory.h"

#include <gtest/gtest.h>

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
