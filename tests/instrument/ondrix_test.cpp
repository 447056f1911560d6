// The instrument object as the plug-in's entry point builds it: its start-up state, the effects it
// owns and instances that come and go in any order.
#include "dsp/lookupTables.h"
#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "framework/shell/kavoVST.h"
#include "instrument/state/editorEvents.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

bool allZero(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

// The rate a send effect was given; -1 when none.
struct SendRate : CSFX {
    static float of(const CSFX& send) { return send.*(&SendRate::sampleRate); }
};

using OndrixEngine = EngineTest;

TEST_F(OndrixEngine, StartsFromTheResetState) {
    Ondrix& e = engine();
    for (int ch = 0; ch < numChannels; ++ch) {
        EXPECT_EQ(e.stateLive.chan[ch].melody.bendRange, 2) << ch;
        EXPECT_EQ(e.stateLive.chan[ch].melody.oscKeyFollow[0], 1) << ch;
        EXPECT_EQ(e.stateLive.chan[ch].melody.oscKeyFollow[1], 1) << ch;
    }
    // The smoothed copy starts at zero; the host's resume sets it to the live values.
    EXPECT_TRUE(allZero(&e.stateCurrent, sizeof e.stateCurrent));
    EXPECT_TRUE(allZero(e.masterLevel, sizeof e.masterLevel));
    EXPECT_TRUE(allZero(e.chanLevel, sizeof e.chanLevel));
    EXPECT_TRUE(allZero(e.masterClip, sizeof e.masterClip));
    EXPECT_EQ(e.ownPPQ, 0.0);
    EXPECT_FALSE(e.forcedStereoMixdown);
    EXPECT_FALSE(e.detectMode);
    EXPECT_EQ(e.editor, nullptr);
    // The first instance has built the process-wide tables.
    EXPECT_EQ(semitoneTable[12], 2.0f);
    // The sends work at the shell's rate before any host names one: otherwise every send is dry.
    for (const tSFX& slot : e.stateLive.sfx) {
        ASSERT_NE(slot.effect, nullptr);
        EXPECT_EQ(SendRate::of(*slot.effect), e.getSampleRate());
    }
}

// Effects that count how often they are destroyed.
int destroyedEffects = 0;
struct CountedIFX : CIFX {
    ~CountedIFX() override { ++destroyedEffects; }
};
struct CountedSFX : CSFX {
    ~CountedSFX() override { ++destroyedEffects; }
};

TEST_F(OndrixEngine, DeletingTheInstanceDestroysEachEffectOnce) {
    destroyedEffects = 0;
    tEngineState& live = engine().stateLive;
    const auto replace = [](auto& slot, auto* effect) {
        delete slot.effect;
        slot.effect = effect;
    };
    replace(live.sfx[0], new CountedSFX);
    replace(live.sfx[1], new CountedSFX);
    const struct { int channel, insert; } inserts[] = {{0, 0}, {0, 1}, {9, 0}, {15, 1}};
    for (const auto& at : inserts)
        replace(live.chan[at.channel].ifx[at.insert], new CountedIFX);
    const int before = destroyedEffects;

    instance->close();

    // AddressSanitizer reports an effect freed twice or never.
    EXPECT_EQ(destroyedEffects - before, 6);
}

TEST_F(OndrixEngine, InstancesComeAndGoInEitherOrder) {
    instance.reset();
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first built goes first" : "last built goes first");
        auto first = makeInstance();
        auto second = makeInstance();
        ASSERT_TRUE(first->built() && second->built());
        EXPECT_EQ(kavoVSTGetNumInstances(), 2);

        auto& leaving = firstGoesFirst ? first : second;
        auto& staying = firstGoesFirst ? second : first;
        leaving->close();
        EXPECT_EQ(kavoVSTGetNumInstances(), 1);
        // The one that stays still runs.
        staying->host.start();
        staying->host.fillOutputs(0.5f, 64);
        staying->host.processReplacing(64);
        // No voices yet: nothing above the buses' anti-denormal noise.
        EXPECT_LT(std::fabs(staying->host.output(0)[63]), 1e-12f);
        EXPECT_EQ(staying->engine().stateLive.chan[15].melody.bendRange, 2);
        staying->close();
        EXPECT_EQ(kavoVSTGetNumInstances(), 0);
    }
}

TEST_F(OndrixEngine, FixtureRecordsEditorNotificationsInOrder) {
    instance->clearNotifications();
    engine().sendParamChange(evVoiceCount, 0.25f);
    engine().sendParamChange(18, 7u);
    engine().sendParamChange(evKey, 1, 1, 0, 0);
    const std::vector<tEditorNote> notes = instance->notifications();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].index, evVoiceCount);
    EXPECT_EQ(notes[0].asFloat(), 0.25f);
    EXPECT_EQ(notes[1], (tEditorNote{18, 7}));
    EXPECT_EQ(notes[2], (tEditorNote{evKey, 0x0101}));
}

} // namespace
