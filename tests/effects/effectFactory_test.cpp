/*
 * Checks the insert-effect factory `_setIFX` and the base behaviour that every kind inherits from
 * `CIFX`, using the fixture's slot, whose effect the fixture deletes after each test. The tests
 * cover which stored type and concrete class each requested number produces, and that repeating a
 * type builds a fresh object with default values. They also check that a new effect starts clean
 * only in a switched-on slot. `RecordingKind` shows how `beginInit` and `storeSyncedBPM` decide
 * whether an override does its work, and the last test checks that display calls with an index
 * past the last parameter leave the caller's text untouched.
 */
#include "tests/effects/effectFramework.h"
#include "tests/effects/insertDriver.h"

#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "effects/delays.h"
#include "effects/dynamics.h"
#include "effects/efxTables.h"
#include "effects/filters.h"
#include "effects/ifxFactory.h"
#include "effects/ifxType.h"
#include "effects/lofi.h"
#include "effects/modulation.h"
#include "effects/reverbs.h"
#include "tests/support/audioProbe.h"

#include <climits>
#include <cstring>
#include <typeindex>
#include <typeinfo>

namespace {

// Out-of-range numbers (0, negatives, 34 and both int limits) all fall back to a plain `CIFX`
// stored as `ifxOff`. Several neighbouring numbers share one kind, for example 1 and 2, 5 and 6,
// or 29 and 30, so the stored type can differ from the requested number.
TEST_F(EffectFramework, FactoryMapsEveryTypeNumberToItsKind) {
    struct Case {
        int requested;
        int stored;
        std::type_index kind;
    };
    const Case cases[] = {
        {0, ifxOff, typeid(CIFX)},
        {-1, ifxOff, typeid(CIFX)},
        {34, ifxOff, typeid(CIFX)},
        {INT_MIN, ifxOff, typeid(CIFX)},
        {INT_MAX, ifxOff, typeid(CIFX)},
        {1, ifxSFilter12, typeid(CIFXSFilter12)},
        {2, ifxSFilter12, typeid(CIFXSFilter12)},
        {3, ifxSFilter24, typeid(CIFXSFilter24)},
        {4, ifx3BandEQ, typeid(CIFX3EQ)},
        {5, ifxPeakCompressor, typeid(CIFXPeakCompressor)},
        {6, ifxPeakCompressor, typeid(CIFXPeakCompressor)},
        {7, ifxRMSCompressor, typeid(CIFXRMSCompressor)},
        {8, ifxOverdrive, typeid(CIFXOverdrive)},
        {9, ifxOverdrive, typeid(CIFXOverdrive)},
        {10, ifxDistortion, typeid(CIFXDistortion)},
        {11, ifxAmpDistortion, typeid(CIFXAmpDistortion)},
        {12, ifxCrusher, typeid(CIFXCrusher)},
        {13, ifxCrusher, typeid(CIFXCrusher)},
        {14, ifxLPNoise, typeid(CIFXLPNoise)},
        {15, ifxStereoImage, typeid(CIFXSImage)},
        {16, ifxStereoImage, typeid(CIFXSImage)},
        {17, ifxAutoWah, typeid(CIFXAutoWah)},
        {18, ifxChorus, typeid(CIFXChorus)},
        {19, ifxChorus, typeid(CIFXChorus)},
        {20, ifxFlanger, typeid(CIFXFlanger)},
        {21, ifxPhaser, typeid(CIFXPhaser)},
        {22, ifxTremolo, typeid(CIFXTremolo)},
        {23, ifxTremolo, typeid(CIFXTremolo)},
        {24, ifxAutoPan, typeid(CIFXAutoPan)},
        {25, ifxDelay, typeid(CIFXDelay)},
        {26, ifxDelay, typeid(CIFXDelay)},
        {27, ifxStereoDelay, typeid(CIFXStereoDelay)},
        {28, ifxPingPongDelay, typeid(CIFXPPDelay)},
        {29, ifxGateReverb, typeid(CIFXGateReverb)},
        {30, ifxGateReverb, typeid(CIFXGateReverb)},
        {31, ifxRoomReverb, typeid(CIFXRoomReverb)},
        {32, ifxHallReverb, typeid(CIFXHallReverb)},
        {33, ifxSpringReverb, typeid(CIFXSpringReverb)},
    };
    for (const Case& c : cases) {
        // `_setIFX` reports success for every request, including those that fall back to the plain
        // effect.
        EXPECT_TRUE(_setIFX(&slot, c.requested));
        EXPECT_EQ(slot.type, c.stored) << c.requested;
        ASSERT_NE(slot.effect, nullptr) << c.requested;
        // `CIFX` is polymorphic, so `typeid` through the pointer gives the class actually built,
        // not the pointer's static type.
        EXPECT_EQ(std::type_index(typeid(*slot.effect)), c.kind) << c.requested;
        // Every stored type, the fallback included, must have a real name rather than the "-"
        // placeholder.
        EXPECT_STRNE(ifxName[slot.type], "-") << c.requested;
    }
}

// Overdrive uses curve 0, while distortion and amp distortion share curve 1. The cast returns null
// for a kind that does not derive from `CIFXDrivePr`, and the assertion stops the loop there.
TEST_F(EffectFramework, FactoryGivesTheDrivesTheirShapingCurve) {
    const struct {
        int type;
        int curve;
    } cases[] = {{ifxOverdrive, 0}, {ifxDistortion, 1}, {ifxAmpDistortion, 1}};
    for (const auto& c : cases) {
        _setIFX(&slot, c.type);
        auto* drive = dynamic_cast<CIFXDrivePr*>(slot.effect);
        ASSERT_NE(drive, nullptr) << c.type;
        EXPECT_EQ(drive->shapingCurve(), driveCurve(c.curve)) << c.type;
    }
}

// Setting the same type again must not keep the old object. The proof is that values moved to
// 0.9/0.1/0.3 are back at the defaults afterwards.
TEST_F(EffectFramework, SameTypeAgainReplacesTheEffectWithAFreshOne) {
    const float values[3] = {0.9f, 0.1f, 0.3f};
    _setIFX(&slot, ifxDelay);
    slot.effect->setParamValue(values);
    ASSERT_EQ(slot.effect->targetValue(0), 0.9f);

    _setIFX(&slot, ifxDelay); // under ASan, the old effect must have been freed exactly once
    for (int i = 0; i < 3; ++i) {
        // The defaults are a current value of 0.5 and a target of -1, which marks the target as
        // not yet set.
        EXPECT_EQ(slot.effect->currentValue(i), 0.5f) << i;
        EXPECT_EQ(slot.effect->targetValue(i), -1.0f) << i;
    }
}

// The first pass leaves an uninitialised effect in a switched-off slot, which reports not clean.
// The second pass replaces it in a switched-on slot, where the factory initialises the effect.
TEST_F(EffectFramework, FactoryInitialisesTheEffectOnlyWhileTheSlotIsOn) {
    for (bool on : {false, true}) {
        slot.on = on;
        _setIFX(&slot, ifxSFilter12);
        EXPECT_EQ(slot.effect->isClean(), on) << on;
    }
}

TEST_F(EffectFramework, PlainEffectPassesAudioUnchangedAndLeavesCleanOnlyThroughProcess) {
    slot.on = true;
    // 34 is out of range, so the slot holds the plain pass-through `CIFX`.
    _setIFX(&slot, 34);
    CIFX& fx = *slot.effect;
    ASSERT_TRUE(fx.isClean());

    fx.process(nullptr, nullptr, 0);
    EXPECT_FALSE(fx.isClean()); // a call with no samples still counts as processing

    tInsertDriver drive(fx, 0.2f, 0.4f, 0.6f);
    // Even with non-default values 0.2/0.4/0.6, the impulse must come through bit-exact: 1 at
    // sample 0 and exactly 0 for the next 39 samples, on both channels.
    const tStereoSignal response = impulseResponse(drive.process(), 40);
    for (int n = 0; n < 40; ++n) {
        EXPECT_EQ(response.left[n], n == 0 ? 1.0f : 0.0f) << n;
        EXPECT_EQ(response.right[n], n == 0 ? 1.0f : 0.0f) << n;
    }
}

// A kind that records the work its overrides do through the base class helpers.
class RecordingKind : public CIFX {
public:
    // Counts the inits that passed `beginInit` and the recomputations that `setBPM` triggered.
    int initWork = 0;
    int calcs = 0;
    void init() override {
        // `beginInit` returns true only when the effect has processed since its last init, or has
        // never been initialised.
        if (beginInit()) ++initWork;
    }
    void setBPM(double tempo) override {
        // `storeSyncedBPM` clamps the tempo, stores it in `bpm`, and returns true only when the
        // stored value changed.
        if (storeSyncedBPM(tempo)) calc();
    }
    void calc() override { ++calcs; }
    double tempo() const { return bpm; }
};

// A fresh effect counts as dirty, so the first init does its work and the second does none. After
// a `process` call, even one with zero samples, init works again.
TEST_F(EffectFramework, InitWorksOnlyWhenSomethingWasProcessedSince) {
    RecordingKind fx;
    fx.init();
    fx.init();
    EXPECT_EQ(fx.initWork, 1);
    fx.process(nullptr, nullptr, 0);
    fx.init();
    EXPECT_EQ(fx.initWork, 2);

    // Sending effects follow the same rule.
    CSFX send;
    send.init();
    EXPECT_TRUE(send.isClean());
    send.process(nullptr, nullptr, 0);
    EXPECT_FALSE(send.isClean());
}

// The tempo is clamped to at least 40. The first call stores 40 and recomputes once. Later
// requests of 30 and 39 also clamp to 40, so nothing changes and `calc` is not called. 45 changes
// the stored tempo and recomputes once more; repeating 45 does not.
TEST_F(EffectFramework, SyncedTempoRecomputesOnlyWhenTheClampedTempoChanges) {
    RecordingKind fx;
    const struct {
        double bpm;
        int calcs;
        double stored;
    } steps[] = {{30.0, 1, 40.0}, {30.0, 1, 40.0}, {39.0, 1, 40.0}, {45.0, 2, 45.0}, {45.0, 2, 45.0}};
    for (const auto& s : steps) {
        fx.setBPM(s.bpm);
        EXPECT_EQ(fx.calcs, s.calcs) << s.bpm;
        EXPECT_EQ(fx.tempo(), s.stored) << s.bpm;
    }
}

// An insert has parameters 0 to 2 and a send has 0 to 3. Indices outside those ranges, negatives
// included, must leave the buffer as it was.
TEST_F(EffectFramework, DisplayOutsideTheParameterRangeLeavesTheTextAlone) {
    CIFX insert;
    CSFX send;
    const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    insert.setParamValue(values);
    send.setParamValue(values);
    const struct {
        const char* what;
        std::function<void(char*)> write;
    } cases[] = {
        {"insert value2string 3", [&](char* t) { insert.value2string(3, 0.5f, t); }},
        {"insert value2string -1", [&](char* t) { insert.value2string(-1, 0.5f, t); }},
        {"insert getParamDisplay 3", [&](char* t) { insert.getParamDisplay(3, t); }},
        {"send value2string 4", [&](char* t) { send.value2string(4, 0.5f, t); }},
        {"send getParamDisplay 4", [&](char* t) { send.getParamDisplay(4, t); }},
    };
    for (const auto& c : cases) {
        char text[kEfxTextSize] = "untouched";
        c.write(text);
        EXPECT_STREQ(text, "untouched") << c.what;
    }
    // The base display rounds to one decimal: insert parameter 2 holds 0.75 and shows "0.8", and
    // send parameter 3 holds 1.0 and shows "1.0".
    char text[kEfxTextSize] = "";
    insert.getParamDisplay(2, text);
    EXPECT_STREQ(text, "0.8");
    send.getParamDisplay(3, text);
    EXPECT_STREQ(text, "1.0");
}

} // namespace
