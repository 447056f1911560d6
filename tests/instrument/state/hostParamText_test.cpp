/*
 * Checks how host automation slots are named. A slot's AUTOMATION_PRM entry holds its parameter
 * index plus one. hostParamName writes the three-digit slot number, then the parameter's text.
 * Empty slots and slots outside 0..127 read "<not assigned>".
 */
#include "instrument/files/automationMap.h"
#include "instrument/state/hostParamText.h"
#include "instrument/state/paramLocals.h"
#include "tests/instrument/state/fakeParamEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

class HostParamText : public ::testing::Test {
protected:
    // Mode 1 on drumChan makes drum-slot parameters carry their key label, as in the "[E5]" and
    // "[C#1]" names below.
    void SetUp() override { env.mode[drumChan] = 1; }
    // AUTOMATION_PRM is process-wide, so each test clears it and leaves no assignment behind for
    // the next.
    void TearDown() override { std::fill(std::begin(AUTOMATION_PRM), std::end(AUTOMATION_PRM), 0); }

    FakeParamEnv env;
};

TEST_F(HostParamText, SlotsNameTheParameterTheyDrive) {
    // Zero marks an empty slot, hence the plus one; hostSlotParam removes the offset and gives -1
    // for an empty slot.
    AUTOMATION_PRM[0] = 0 + 1;
    AUTOMATION_PRM[127] = 48 + 1;
    AUTOMATION_PRM[5] = drum(1802) + 1;
    const struct {
        int slot;
        const char* name;
    } cases[] = {
        {0, "000:Master.Volume"},       {127, "127:CH01:[LN01/ST01]Note"},
        {5, "005:CH10:[E5]SFX.Reverb"}, {1, "<not assigned>"},
        {-1, "<not assigned>"},         {128, "<not assigned>"},
    };
    for (const auto& c : cases) {
        char text[64];
        hostParamName(env, c.slot, text, sizeof text);
        EXPECT_STREQ(text, c.name) << c.slot;
    }
    EXPECT_EQ(hostSlotParam(127), 48);
    EXPECT_EQ(hostSlotParam(1), -1);
}

TEST_F(HostParamText, NameStaysInsideTheHostsBuffer) {
    // "100:CH10:[C#1]Amp.Env.Vel.Amount"
    AUTOMATION_PRM[100] = drum(prm::drumSlotLocal(13, prm::drumAmpVelAmount)) + 1;
    char text[40];
    std::memset(text, 'x', sizeof text);
    // A size of 24 leaves room for 23 characters and the terminator, so the name is cut after
    // "Amp.Env.V". text[24] keeping its 'x' shows nothing is written past the given size.
    hostParamName(env, 100, text, 24);
    EXPECT_STREQ(text, "100:CH10:[C#1]Amp.Env.V");
    EXPECT_EQ(text[24], 'x');
}

} // namespace
