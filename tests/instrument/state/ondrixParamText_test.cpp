// The parameter texts as a host and the editor reach them on a built instance: the 128 host
// parameter slots through the host automation map, the text commands, and typed values.
#include "instrument/files/automationMap.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/paramText.h"
#include "platform/vst24/AEffect.h"
#include "platform/vst24/vstText.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Adds slot assignment and the vendor-specific text commands on top of the engine fixture's built
// instance.
class ParamHost : public EngineTest {
protected:
    void TearDown() override {
        // The automation map outlives the instance, so it is cleared before the base teardown to
        // keep assignments out of later tests.
        std::fill(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM), 0);
        EngineTest::TearDown();
    }

    // Stores the index plus one, the form the map reads; zero leaves a slot unassigned.
    static void assign(int slot, int index) { AUTOMATION_PRM[slot] = index + 1; }

    intptr_t hostCommand(const char* command, void* ptr, float slot) {
        // The 'host' code goes in the index argument and the command's four characters in the
        // value. The slot travels as the float argument, and ptr is both the input and the output
        // buffer.
        return instance->host.dispatch(effVendorSpecific, vstFourCC('h', 'o', 's', 't'),
                                       vstFourCC(command[0], command[1], command[2], command[3]), ptr, slot);
    }
};

TEST_F(ParamHost, HostSeesNameLabelAndDisplayOfEverySlot) {
    Ondrix& e = engine();
    e.stateLive.chan[9].mode = 1;
    assign(0, 0);
    assign(5, prm::chanIndex(0, prm::chanPan));
    assign(100, prm::chanIndex(9, prm::drumSlotLocal(
                                      13, prm::drumAmpVelAmount))); // a name longer than the host's buffer
    assign(127, 48);
    // At 0.5 the master volume shows "-6.02" dB, since 20·log10(0.5) ≈ -6.02.
    e.setParam(0, 0.5f);
    e.setParam(prm::chanIndex(0, prm::chanPan), 1.0f);
    e.setParam(prm::chanIndex(9, prm::drumSlotLocal(13, prm::drumAmpVelAmount)), 0.25f);
    e.setParam(48, 1.0f);

    const struct {
        int slot;
        const char* name;
        const char* label;
        const char* display;
    } mapped[] = {
        {0, "000:Master.Volume", "dB", "-6.02"},
        {5, "005:CH01:Chan.Pan", "", "R99"},
        {100, "100:CH10:[C#1]Amp.Env.Vel.Amoun", "%", "25.0"},
        {127, "127:CH01:[LN01/ST01]Note", "", "`"},
    };
    // Every slot is checked, not just the mapped ones. Each text must stay shorter than
    // kVstParamTextSize so its terminator fits too; that is why slot 100's name ends at "Amoun".
    for (int slot = 0; slot < numHostParams; ++slot) {
        const std::string name = instance->host.parameterName(slot);
        const std::string label = instance->host.parameterLabel(slot);
        const std::string display = instance->host.parameterDisplay(slot);
        EXPECT_LT(name.size(), kVstParamTextSize) << slot;
        EXPECT_LT(label.size(), kVstParamTextSize) << slot;
        EXPECT_LT(display.size(), kVstParamTextSize) << slot;
        const auto* row =
            std::find_if(std::begin(mapped), std::end(mapped), [&](auto& m) { return m.slot == slot; });
        // Unmapped slots give an empty label and display as well as the unassigned name.
        if (row == std::end(mapped)) {
            EXPECT_EQ(name, "<not assigned>") << slot;
            EXPECT_EQ(label, "") << slot;
            EXPECT_EQ(display, "") << slot;
        } else {
            EXPECT_EQ(name, row->name);
            EXPECT_EQ(label, row->label);
            EXPECT_EQ(display, row->display);
        }
    }
}

TEST_F(ParamHost, TextCommandsConvertThroughTheSlotsParameter) {
    assign(3, prm::chanIndex(2, prm::chanPan)); // "Chan.Pan"
    char buffer[64] = {};
    const float value = 0.25f;
    // cV2S reads the float from the buffer's first bytes and writes the text over it, returning 1
    // when the slot has a parameter.
    std::memcpy(buffer, &value, sizeof value);
    ASSERT_EQ(hostCommand("cV2S", buffer, 3.0f), 1);
    EXPECT_STREQ(buffer, "L50");

    std::strcpy(buffer, "R50");
    // cS2V works the other way, parsing the text and storing the float in the buffer's first
    // bytes.
    ASSERT_EQ(hostCommand("cS2V", buffer, 3.0f), 1);
    float typed = 0.0f;
    std::memcpy(&typed, buffer, sizeof typed);
    EXPECT_NEAR(typed, 0.7525253f, 1e-6f);

    // An unassigned slot has no text and takes none.
    std::memcpy(buffer, &value, sizeof value);
    // Slot 4 was never assigned, so both commands return 0.
    EXPECT_EQ(hostCommand("cV2S", buffer, 4.0f), 0);
    std::strcpy(buffer, "R50");
    EXPECT_EQ(hostCommand("cS2V", buffer, 4.0f), 0);
}

TEST_F(ParamHost, DirectInputStoresTheTypedValueOrKeepsTheSetting) {
    Ondrix& e = engine();
    const int volume = prm::chanIndex(4, prm::chanVolume);
    const int arpRate = prm::chanIndex(4, prm::arpRate);
    const int insertParam = prm::chanIndex(4, prm::ifxParam);
    e.setParam(arpRate, 0.5f);
    e.setParam(insertParam, 0.3f);

    // The shown text typed back yields the value that displays it, about 0.5 here.
    e.setParamDirectInput(volume, "-6.02");
    EXPECT_NEAR(e.getParam(volume), 0.5f, 1e-4f);
    // Direct input clamps to the parameter's range instead of refusing.
    e.setParamDirectInput(volume, "20"); // beyond the range: the largest value
    EXPECT_EQ(e.getParam(volume), 1.0f);
    e.setParamDirectInput(arpRate, "1/8T");
    EXPECT_FLOAT_EQ(e.getParam(arpRate), 15.0f / 17);
    instance->clearNotifications();
    // Unparsable text keeps the value, but the setting is applied again. That gives exactly one
    // editor notification carrying the current value, as checked below.
    e.setParamDirectInput(arpRate, "fast"); // no rate: set again, so the editor shows it again
    EXPECT_FLOAT_EQ(e.getParam(arpRate), 15.0f / 17);
    const std::vector<tEditorNote> notes = instance->notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].index, arpRate);
    EXPECT_FLOAT_EQ(notes[0].asFloat(), 15.0f / 17);
    e.setParamDirectInput(insertParam, "50");
    // This insert parameter does not take the typed text, so its value stays 0.3.
    EXPECT_EQ(e.getParam(insertParam), 0.3f);

    char text[kParamTextSize];
    e.getParamDisplay(arpRate, text);
    EXPECT_STREQ(text, "1/8T");
    // An index of -1 yields an empty display.
    e.getParamDisplay(-1, text);
    EXPECT_STREQ(text, "");
    e.getParamName(prm::chanIndex(9, prm::drumWave), text, false);
    // With channel 10 not yet in mode 1, this index names a melody parameter; after mode 1 the
    // same index names a drum slot's wave.
    EXPECT_STREQ(text, "CH10:Key Range.Low");
    e.stateLive.chan[9].mode = 1;
    e.getParamName(prm::chanIndex(9, prm::drumWave), text, false);
    EXPECT_STREQ(text, "CH10:[C0]Osc.Wave");
}

} // namespace
