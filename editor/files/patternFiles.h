#pragma once

// Pattern files (".ptn") and lane files (".lan"): a channel's sequencer values as the program
// stores them, after one byte that names the byte order of the machine that wrote them.
//
//   ".ptn", 2,645 bytes: the mark, then 661 f32 of the locals 37..697 (the sequencer settings,
//           then the five lanes);
//   ".lan", 521 bytes:   the mark, then 130 f32 of one lane's locals (64 pairs of step note and
//           step volume, then the lane's "On" and "Base").
//
// Neither file carries an identification or a version, so a reader trusts nothing of it: the file
// is read into a buffer first, a file shorter than its size changes nothing (6), extra bytes are
// ignored, and any mark but this machine's reverses every value. The values themselves are outside
// data too: they reach the program only through the engine's setParam, whose value gate turns what
// is not finite into the default and clamps the rest, inside one bulk update.
//
//     tPatternValues values;
//     if (int result = readSeqValues(path, values)) return result;   // 3 or 6: nothing changed
//     applyPattern(*engine, chan, values);
//
// Writers take the values from the engine (getParam, under its lock) and write through
// kavoFileAtomic: a failure gives 3 and leaves the old file as it was.

#include "framework/core/kavoStr.h"
#include "instrument/files/byteWriter.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"

#include <array>
#include <cstddef>
#include <span>

inline constexpr std::size_t patternValueCount = prm::numSeq + prm::numLanes * prm::laneSize; // 661
inline constexpr std::size_t laneValueCount = prm::laneSize;                                  // 130
inline constexpr std::size_t patternFileSize = 1 + sizeof(float) * patternValueCount;         // 2,645
inline constexpr std::size_t laneFileSize = 1 + sizeof(float) * laneValueCount;               // 521

using tPatternValues = std::array<float, patternValueCount>;
using tLaneValues = std::array<float, laneValueCount>;

// The first local of the values of each file.
inline constexpr int patternFirstLocal = prm::seqFirst;
inline constexpr int laneFirstLocal(int lane) {
    return prm::laneFirst + prm::laneSize * lane;
}

// Reads the mark and values.size() values: 3 when the file cannot be opened, 6 when it is shorter
// than the mark and the values (values untouched then), else 0 with the values in this machine's
// order.
int readSeqValues(const kavoStr& path, std::span<float> values);
// The same over bytes already in memory: 6 or 0.
int decodeSeqValues(std::span<const unsigned char> bytes, std::span<float> values);

// The file's bytes: the mark of the order, then the values in that order.
tByteImage seqValuesImage(std::span<const float> values, tByteOrder order = tByteOrder::machine);
// Writes the image in this machine's order: 0, or 3 when the file could not be created, written,
// flushed, closed or put in place (the old file then stays as it was).
int writeSeqValues(const kavoStr& path, std::span<const float> values);

// A bulk update of the engine for the life of the object; the flag it found comes back at the end,
// so that updates nest.
template <class tEngine> class tBulkParams {
public:
    explicit tBulkParams(tEngine& engine) : engine(engine), previous(engine.setUpdatingParams(true)) {}
    ~tBulkParams() { engine.setUpdatingParams(previous); }
    tBulkParams(const tBulkParams&) = delete;
    tBulkParams& operator=(const tBulkParams&) = delete;

private:
    tEngine& engine;
    bool previous;
};

// The channel's values from firstLocal on, one per element of values, read from the engine.
template <class tEngine>
void collectSeqValues(tEngine& engine, int chan, int firstLocal, std::span<float> values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = engine.getParam(prm::chanIndex(chan, firstLocal + static_cast<int>(i)));
}

// Sets the channel's values from firstLocal on through the engine's setParam (its value gate).
template <class tEngine>
void setSeqValues(tEngine& engine, int chan, int firstLocal, std::span<const float> values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        engine.setParam(prm::chanIndex(chan, firstLocal + static_cast<int>(i)), values[i]);
}

// A pattern file's values into the channel, as one bulk update; the channel's sequencer then
// plays its first part.
template <class tEngine> void applyPattern(tEngine& engine, int chan, const tPatternValues& values) {
    tBulkParams<tEngine> bulk(engine);
    setSeqValues(engine, chan, patternFirstLocal, values);
    engine.setParam(prm::chanIndex(chan, prm::seqPart), 0.0f);
}

// A lane file's values into one lane of the channel, as one bulk update.
template <class tEngine> void applyLane(tEngine& engine, int chan, int lane, const tLaneValues& values) {
    tBulkParams<tEngine> bulk(engine);
    setSeqValues(engine, chan, laneFirstLocal(lane), values);
}
