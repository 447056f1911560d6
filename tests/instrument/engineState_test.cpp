/*
 * Checks the engine's state records. Resetting leaves the current record all zero and the live
 * record all zero apart from each channel's melody defaults. A program stores each parameter value
 * as a 4-byte float at a fixed byte offset. The configuration lock can be entered twice by one
 * thread and shuts out other threads until it has been left as often. Memory is first filled with
 * a pattern, so that every write can be seen byte by byte.
 */
#include "instrument/engineState.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// True when every byte in the range is zero; a size of 0 gives true.
bool allZero(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0; });
}

// The records are large: keep them off the test thread's stack.
struct StatePair {
    tEngineState live;
    tEngineState current;
};

TEST(EngineState, ResetLeavesOnlyTheLiveChannelDefaults) {
    auto states = std::make_unique<StatePair>();
    // 0xA5 in every byte, so any byte that the reset skips stays non-zero and makes allZero fail.
    std::memset(static_cast<void*>(states.get()), 0xA5, sizeof *states);

    resetEngineStates(states->live, states->current);

    EXPECT_TRUE(allZero(&states->current, sizeof states->current));
    for (int ch = 0; ch < numChannels; ++ch) {
        tMelodyChan& melody = states->live.chan[ch].melody;
        EXPECT_EQ(melody.bendRange, 2) << ch;
        EXPECT_EQ(melody.oscKeyFollow[0], 1) << ch;
        EXPECT_EQ(melody.oscKeyFollow[1], 1) << ch;
        // Clears the defaults that were just checked, so the final allZero covers every other
        // byte.
        melody.bendRange = 0;
        melody.oscKeyFollow[0] = melody.oscKeyFollow[1] = 0;
    }
    // Everything else, the effect slots' pointers included, is zero.
    EXPECT_TRUE(allZero(&states->live, sizeof states->live));
}

TEST(EngineState, ProgramValuesSitAtTheirByteOffsets) {
    auto program = std::make_unique<tProgram>();
    auto* bytes = reinterpret_cast<uint8_t*>(program.get());
    std::memset(bytes, 0xEE, sizeof *program);
    const float marker = 0.6180339f;
    uint8_t expected[4];
    std::memcpy(expected, &marker, sizeof expected);

    for (int index : {0, 1, 17, tProgram::numParams - 1}) {
        program->setParamValue(index, marker);
        // Values start at byte 29, four bytes each; for example, index 17 sits at 29 + 68 = 97.
        const std::size_t at = 29 + 4 * static_cast<std::size_t>(index);
        EXPECT_EQ(std::memcmp(bytes + at, expected, 4), 0) << index;
        EXPECT_EQ(program->paramValue(index), marker) << index;
    }
    // The fields around the values are untouched: the name ends at byte 28, the channel
    // records start at byte 114,593.
    EXPECT_EQ(bytes[28], 0xEE);
    EXPECT_EQ(bytes[114593], 0xEE);
    // Byte 37 = 29 + 4 * 2 lies inside the value of index 2, which was never set.
    EXPECT_EQ(bytes[37], 0xEE); // the value of index 2
}

TEST(EngineState, ConfigurationLockIsReentrantAndExclusive) {
    syncConfig.enter();
    syncConfig.enter();
    syncConfig.leave();
    bool otherEntered = true;
    // Another thread can't get in while this thread still holds one of its two entries.
    std::thread([&] { otherEntered = syncConfig.tryEnter(); }).join();
    EXPECT_FALSE(otherEntered);
    syncConfig.leave();
    std::thread([&] {
        otherEntered = syncConfig.tryEnter();
        // The other thread leaves the lock once it has got it, so the lock is free again
        // afterwards.
        if (otherEntered) syncConfig.leave();
    }).join();
    EXPECT_TRUE(otherEntered);
}

} // namespace
