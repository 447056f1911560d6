/*
 * Checks how the flat parameter index is split up: getParamInfo returns a group number, a channel
 * and a local for each index, and the two finer decoders split a channel's locals into lane-step
 * fields and drum-slot fields. The index and local values are taken on both sides of every
 * boundary.
 */
#include "instrument/state/paramSpace.h"

#include <gtest/gtest.h>

namespace {

struct InfoCase {
    int index;
    int group;
    int chan;
    int local;
};

// The channel being edited, for the page buttons.
constexpr int editedChan = 7;

// chan and local start at -99 so that an output left unwritten fails. Channel indices follow chan
// * 1789 + local: 17010 = 9 * 1789 + 909 gives channel 9, local 909.
TEST(ParamSpace, ClassifiesEveryBoundary) {
    const InfoCase cases[] = {
        {-1, 1, 0, -1},
        {0, 1, 0, 0},
        {16, 1, 0, 16},
        {17, 2, 0, 17},
        {36, 2, 0, 36},
        {37, 3, 0, 37},
        {47, 3, 0, 47},
        {48, 4, 0, 48},
        {697, 4, 0, 697},
        {698, 6, 0, 698},
        {743, 6, 0, 743},
        {744, 6, 0, 744},
        {1802, 6, 0, 1802},
        {1803, 6, 0, 1803},
        {1805, 6, 0, 1805},
        {1806, 2, 1, 17},
        {6065, 6, 3, 698},
        {6082, 6, 3, 715},
        {17010, 6, 9, 909},
        {28640, 6, 15, 1805},
        {28641, 11, 0, 28641},
        {28645, 11, 0, 28645},
        {28646, 12, 0, 28646},
        {28773, 12, 127, 28646},
        {28774, 12, 0, 28774},
        {28901, 12, 127, 28774},
        {28902, 13, 0, 28902},
        {28906, 13, 4, 28902},
        {28933, 13, 15, 28918},
        {28934, 15, editedChan, 28934},
        {28949, 15, editedChan, 28949},
        {28950, 16, editedChan, 28950},
        {28957, 16, editedChan, 28957},
        {28958, 17, editedChan, 28958},
        {28965, 17, editedChan, 28965},
        {28966, 0, 0, 28966},
    };
    for (const InfoCase& c : cases) {
        int chan = -99, local = -99;
        EXPECT_EQ(getParamInfo(c.index, &chan, &local, editedChan), c.group) << c.index;
        EXPECT_EQ(chan, c.chan) << c.index;
        EXPECT_EQ(local, c.local) << c.index;
    }
    // Both output pointers are nullptr here, and the group must still come back.
    EXPECT_EQ(getParamInfo(28906, nullptr, nullptr), 13); // the outputs are optional
}

struct SeqCase {
    int local;
    int kind;
    int lane;
    int step;
    int field;
};

// Lanes are 130 locals wide from 48. Each step takes two locals, and the lane's last two are kind
// 4. Example: 189 = 178 + 11 gives lane 1, step 5, field 49.
TEST(ParamSpace, LaneValues) {
    const SeqCase cases[] = {
        {47, 0, 0, 0, 0},    {48, 5, 0, 0, 48},   {49, 5, 0, 0, 49},
        {175, 5, 0, 63, 49}, {176, 4, 0, 0, 176}, {177, 4, 0, 0, 177},
        {178, 5, 1, 0, 48},  {189, 5, 1, 5, 49}, // lane 1, step 5, volume
        {437, 4, 2, 0, 177},                     // lane 2, base
        {696, 4, 4, 0, 176}, {697, 4, 4, 0, 177}, {698, 0, 0, 0, 0},
    };
    for (const SeqCase& c : cases) {
        int lane = -1, step = -1, field = -1;
        EXPECT_EQ(getParamInfoSeq(c.local, &lane, &step, &field), c.kind) << c.local;
        EXPECT_EQ(lane, c.lane) << c.local;
        EXPECT_EQ(step, c.step) << c.local;
        EXPECT_EQ(field, c.field) << c.local;
    }
}

struct SlotCase {
    int local;
    int kind;
    int slot;
    int field;
};

// Slots are 17 locals wide from 698, so 909 = 698 + 12 * 17 + 7 gives slot 12, field 705. Locals
// 1803..1805 are kind 6 and lie outside the slots.
TEST(ParamSpace, DrumSlotValues) {
    const SlotCase cases[] = {
        {697, 0, 0, 0},     {698, 7, 0, 698},   {714, 7, 0, 714},   {715, 7, 1, 698},   {909, 7, 12, 705},
        {1786, 7, 64, 698}, {1802, 7, 64, 714}, {1803, 6, 0, 1803}, {1805, 6, 0, 1805}, {1806, 0, 0, 0},
    };
    for (const SlotCase& c : cases) {
        int slot = -1, field = -1;
        EXPECT_EQ(getParamInfoDrumSlot(c.local, &slot, &field), c.kind) << c.local;
        EXPECT_EQ(slot, c.slot) << c.local;
        EXPECT_EQ(field, c.field) << c.local;
    }
}

} // namespace
