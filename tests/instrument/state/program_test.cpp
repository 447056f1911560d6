#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/paramText.h"
#include "instrument/state/program.h"
#include "tests/instrument/state/fakeParamEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The record is 115 KB: keep it off the test thread's stack.
std::unique_ptr<tProgram> defaults() {
    auto program = std::make_unique<tProgram>();
    buildDefaultProgram(*program);
    return program;
}

const uint8_t* bytesOf(const tProgram& program) {
    return reinterpret_cast<const uint8_t*>(&program);
}

template <class T> T readAt(const tProgram& program, std::size_t offset) {
    T value;
    std::memcpy(&value, bytesOf(program) + offset, sizeof value);
    return value;
}

TEST(ProgramRecord, DefaultFieldsSitAtTheirByteOffsets) {
    auto program = defaults();
    program->setParamValue(prm::lastParam, 0.625f);

    EXPECT_EQ(bytesOf(*program)[0], 0x4C);
    EXPECT_EQ(readAt<uint32_t>(*program, 1), 2u);
    EXPECT_EQ(readAt<char>(*program, 5), '\0');
    EXPECT_FLOAT_EQ(readAt<float>(*program, 29), 0.7071068f);
    EXPECT_FLOAT_EQ(readAt<float>(*program, 114589), 0.625f);
    EXPECT_EQ(readAt<int16_t>(*program, 114593 + 9 * 32 + 26), -1);
    EXPECT_EQ(readAt<uint16_t>(*program, 114593 + 9 * 32 + 24), 0);
    EXPECT_EQ(readAt<uint32_t>(*program, 114593 + 9 * 32 + 28), 0u);
    EXPECT_FLOAT_EQ(readAt<float>(*program, 115105), 120.0f);
    EXPECT_EQ(bytesOf(*program)[115109], 1);
    EXPECT_EQ(readAt<uint32_t>(*program, 115110), 0u);
    EXPECT_EQ(readAt<uint16_t>(*program, 115182), 1);
    EXPECT_EQ(readAt<uint32_t>(*program, 115184), 0u);
}

struct DefaultCase {
    int index;
    int i;  // integer form
    bool b; // switch form
};

// The defaults mean what a new instance must play: read through the parameters' own integer forms.
TEST(ProgramRecord, DefaultsReadAsTheirIntendedSettings) {
    auto program = defaults();
    FakeParamEnv env;
    env.mode[drumChan] = 1;
    const int lane4 = prm::laneFirst + 4 * prm::laneSize;
    const int slot64 = prm::modeFirst + 64 * prm::drumSlotSize;
    const DefaultCase cases[] = {
        {3, 128, false},                 // "Master.Voice Limit"
        {2, 0, true},                    // "Master.Transpose"
        {4, 1, true},                    // "Master.IFX.On/off"
        {chan0(22), 16, false},          // "Chan.Voice Limit"
        {chan0(39), 4, true},            // "Seq.Rate": "1/16"
        {chan0(42), 16, false},          // "Seq.Length"
        {chan0(46), 128, true},          // "Seq.Root Pitch": off
        {chan0(742), 10, true},          // "Arp.Rate": "1/16"
        {chan0(704), 2, false},          // "Pitch Bend Range"
        {chan0(699), 127, true},         // "Key Range.High"
        {chan0(48), 52, true},           // lane 1 step 1 code
        {chan0(lane4 + 126), 52, true},  // lane 5 step 64 code
        {chan0(lane4 + 129), 128, true}, // lane 5 base: the first held key
        {drum(slot64 + 13), 0, false},   // last slot "Mute Group"
        {drum(1804), 127, true},         // drum "Key Range.High"
    };
    for (const DefaultCase& c : cases) {
        int i = -999;
        bool b = !c.b;
        paramValue2param(env, c.index, program->paramValue(c.index), nullptr, &i, &b);
        EXPECT_EQ(i, c.i) << c.index;
        EXPECT_EQ(b, c.b) << c.index;
    }
    EXPECT_FLOAT_EQ(program->paramValue(drum(slot64 + 7)), 0.7071068f); // "Amp.Volume": 0 dB

    for (int ch = 0; ch < prm::numChans; ++ch) {
        const bool drumMode = ch == drumChan;
        EXPECT_EQ(program->paramValue(prm::chanIndex(ch, prm::chanMode)), drumMode ? 1.0f : 0.0f)
            << ch; // "Chan.Mode"
        EXPECT_EQ(program->paramValue(prm::chanIndex(ch, prm::chanOn)), ch == 0 ? 1.0f : 0.0f)
            << ch; // "Chan.On/off"
        EXPECT_EQ(program->chan[ch].patch, -1) << ch;
        if (!drumMode) {
            // A melody channel stores its drum locals without using them: all zero.
            for (int local = prm::melodyLast + 1; local <= prm::lastChanLocal; ++local) {
                ASSERT_EQ(program->paramValue(prm::chanIndex(ch, local)), 0.0f) << ch << ' ' << local;
            }
        }
    }
}

// The channel part follows the channel's stored mode, which it keeps; it leaves other channels alone.
TEST(ProgramRecord, ChannelDefaultsFollowTheStoredMode) {
    auto program = defaults();
    const int ch = 2;
    program->setParamValue(prm::chanIndex(ch, prm::chanMode), 1.0f);
    program->setParamValue(prm::chanIndex(ch, prm::chanOn), 1.0f);
    program->setParamValue(prm::chanIndex(ch, prm::drumSlotLocal(17, prm::drumMuteGroup)), 0.3f);
    std::strcpy(program->chan[ch].name, "Lead");
    program->chan[ch].category = 12;
    program->chan[ch].patch = 4;
    auto before = std::make_unique<tProgram>(*program);

    buildDefaultChanProgram(*program, ch);

    EXPECT_EQ(program->paramValue(prm::chanIndex(ch, prm::chanMode)), 1.0f);
    EXPECT_EQ(program->paramValue(prm::chanIndex(ch, prm::chanOn)), 0.0f);
    // Drum slot values now: local 1,000 is slot 17's "Mute Group", local 705 slot 0's "Amp.Volume".
    EXPECT_EQ(program->paramValue(prm::chanIndex(ch, prm::drumSlotLocal(17, prm::drumMuteGroup))), 0.0f);
    EXPECT_FLOAT_EQ(program->paramValue(prm::chanIndex(ch, prm::drumVolume)), 0.7071068f);
    EXPECT_FLOAT_EQ(program->paramValue(prm::chanIndex(ch, prm::drumKeyHigh)), 1.0f);
    EXPECT_STREQ(program->chan[ch].name, "");
    EXPECT_EQ(program->chan[ch].category, 0);
    EXPECT_EQ(program->chan[ch].patch, -1);

    for (int other : {ch - 1, ch + 1}) {
        for (int local = 17; local <= prm::lastChanLocal; ++local) {
            const int index = prm::chanIndex(other, local);
            ASSERT_EQ(program->paramValue(index), before->paramValue(index)) << index;
        }
    }
    for (int index = 0; index < prm::numGlobal; ++index) {
        EXPECT_EQ(program->paramValue(index), before->paramValue(index)) << index;
    }
}

} // namespace
