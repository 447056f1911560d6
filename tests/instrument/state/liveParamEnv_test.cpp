#include "dsp/lookupTables.h"
#include "effects/CIFX.h"
#include "effects/efxTables.h"
#include "effects/ifxFactory.h"
#include "effects/sends.h"
#include "instrument/engineState.h"
#include "instrument/state/liveParamEnv.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The live engine state reaches the texts: modes, LFO sync and the effects in their slots.
class LiveParamEnv : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        buildLookupTables();
        efxInit();
    }
    void SetUp() override {
        auto current = std::make_unique<tEngineState>();
        resetEngineStates(*live, *current);
    }
    void TearDown() override {
        for (tChanState& chan : live->chan)
            for (tIFX& slot : chan.ifx)
                delete slot.effect;
        for (tSFX& slot : live->sfx)
            delete slot.effect;
    }

    std::string display(int index, float value) {
        const tLiveParamEnv env(*live);
        char text[kParamTextSize];
        paramValue2string(env, index, value, text);
        return text;
    }

    std::unique_ptr<tEngineState> live = std::make_unique<tEngineState>();
};

TEST_F(LiveParamEnv, TextsReadTheChannelsLiveState) {
    live->chan[2].melody.lfoBPMSync = true;
    EXPECT_EQ(display(prm::chanIndex(2, prm::lfoRate), 15.0f / 26), "1/4");
    EXPECT_EQ(display(prm::chanIndex(1, prm::lfoRate), 15.0f / 26), "9.61"); // not synced: hertz

    live->chan[5].mode = 1;
    EXPECT_EQ(display(prm::chanIndex(5, prm::drumSlotLocal(1, prm::drumMuteGroup)), 1.0f),
              "B"); // slot 1 "Mute Group"
}

// What the send effects show types back to the same setting: a user who types the text they
// see gets that text again.
TEST_F(LiveParamEnv, SendEffectTextsTypeBackToTheirValue) {
    live->sfx[0].effect = new CSFXChorus;
    live->sfx[1].effect = new CSFXReverb;
    const struct {
        int index;
        float value;
    } cases[] = {
        {12, 0.5f},  // "SFX.Chorus.Level"
        {12, 0.07f}, // a quiet level
        {13, 0.5f},  // "SFX.Reverb.Pre-delay"
        {13, 1.0f},  // the longest pre-delay
        {16, 0.3f},  // "SFX.Reverb.Level"
    };
    const tLiveParamEnv env(*live);
    for (const auto& c : cases) {
        const std::string text = display(c.index, c.value);
        float typed = -1.0f;
        EXPECT_TRUE(paramString2value(env, c.index, text.c_str(), &typed)) << c.index << " " << text;
        EXPECT_NEAR(typed, c.value, 1e-3f) << c.index << " " << text;
        EXPECT_EQ(display(c.index, typed), text) << c.index;
    }
    float typed = -1.0f;
    EXPECT_TRUE(paramString2value(env, 16, "-oo", &typed));
    EXPECT_EQ(typed, 0.0f);
}

TEST_F(LiveParamEnv, EffectParametersShowTheirEffectsText) {
    tIFX& slot = live->chan[4].ifx[1];
    _setIFX(&slot, 26); // a delay in insert 2
    char own[kParamTextSize] = "";
    slot.effect->value2string(2, 0.3f, own);
    EXPECT_EQ(display(prm::chanIndex(4, prm::ifxParamLocal(1, 2)), 0.3f), own);
    EXPECT_EQ(display(prm::chanIndex(4, prm::ifxParam), 0.3f), ""); // insert 1 holds no effect

    live->sfx[1].effect = new CSFXReverb;
    live->sfx[1].effect->value2string(3, 0.4f, own);
    EXPECT_EQ(display(16, 0.4f), own);
    EXPECT_EQ(display(9, 0.4f), ""); // no chorus
}

} // namespace
