/*
 * Builds little- or big-endian program chunks byte by byte and lists the malformed ones a chunk
 * reader is tested against. Chunk fills a byte vector with a known value in each field at fixed
 * offsets, and its put reverses each field's bytes for the big-endian form. Each HostileCase pairs
 * a chunk size and a damage step with whether the reader should accept the chunk and a check on
 * the record it yields. chunkBytes builds a full little-endian chunk, applies the damage, and only
 * then cuts or pads the bytes to the case's size, so damage past that size is dropped.
 */
#pragma once

// Host chunks for the tests: a record written field by field at its offsets in either byte order,
// with a recognisable content, and the damaged and hostile chunks a reader must survive.

#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace programChunks {

inline const float nan = std::numeric_limits<float>::quiet_NaN();

// A recognisable content for every field, all of it in range, so that a field read from the wrong
// place or in the wrong byte order shows.
inline float valueAt(int index) {
    // Gives values from 0 to 996/997, so every value stays below 1. Index 1000 gives 3/997, and so
    // does index 3, so the pattern repeats every 997 fields.
    return static_cast<float>(index % 997) / 997.0f;
}
constexpr float sampleTempo = 97.5f;
constexpr uint32_t samplePage = 3;
constexpr uint32_t sampleCurChan = 11;
constexpr uint32_t sampleTuning = 6;
inline int32_t sampleCents(int pitch) {
    // Gives -40 to 37 for pitches 0 to 11, inside the ±99 that the tuning case expects offsets to
    // be clamped to.
    return 7 * pitch - 40;
}
inline uint16_t sampleCategory(int ch) {
    return static_cast<uint16_t>(100 + ch);
}
inline int16_t samplePatch(int ch) {
    // Channel 0 gets -1, the patch number the category case expects after a reset.
    return static_cast<int16_t>(ch - 1);
}

// A chunk written in either byte order, field by field at the record's offsets; the big-endian
// form is what a machine of the other order hands over.
class Chunk {
public:
    // Writes the mark byte, version 2 at offset 1, and "Sample" with its terminator at offset 5 in
    // a 24-byte name field. Each channel record is 32 bytes: a 24-byte name, a 16-bit category at
    // 24 and a 16-bit patch at 26. The stored drum slot of channel ch is 4·ch, so the largest is
    // 60.
    explicit Chunk(bool bigEndian, std::size_t size = tProgram::size) : big(bigEndian), bytes(size, 0) {
        bytes[0] = big ? 'B' : 'L';
        put<uint32_t>(1, 2);
        std::memcpy(bytes.data() + 5, "Sample", 7);
        for (int i = 0; i < tProgram::numParams; ++i) {
            put(29 + 4 * static_cast<std::size_t>(i), valueAt(i));
        }
        for (int ch = 0; ch < 16; ++ch) {
            const std::size_t at = 114593 + 32 * static_cast<std::size_t>(ch);
            std::snprintf(reinterpret_cast<char*>(bytes.data() + at), 24, "Chan %d", ch);
            put(at + 24, sampleCategory(ch));
            put(at + 26, samplePatch(ch));
            put(115118 + 4 * static_cast<std::size_t>(ch), static_cast<uint32_t>(4 * ch));
        }
        put(115105, sampleTempo);
        // A single byte, so it is written directly and needs no byte-order handling.
        bytes[115109] = 0x03;
        put(115110, samplePage);
        put(115114, sampleCurChan);
        put<uint16_t>(115182, 1);
        // The tuning fields run to offset 115236, so a shorter vector leaves them out rather than
        // writing past its end.
        if (size >= tProgram::size) {
            put(115184, sampleTuning);
            for (int pitch = 0; pitch < 12; ++pitch) {
                put(115188 + 4 * static_cast<std::size_t>(pitch), sampleCents(pitch));
            }
        }
    }

    // Has no bounds check, so offset plus the field's width must fit in bytes. The native bytes
    // are reversed, which yields big-endian on a little-endian machine. For example,
    // put<uint32_t>(1, 2) in the big form stores 00 00 00 02 in bytes 1 to 4.
    template <class T> void put(std::size_t offset, T value) {
        uint8_t raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        if (big) std::reverse(raw, raw + sizeof value);
        std::memcpy(bytes.data() + offset, raw, sizeof value);
    }
    // Uses the same 29 + 4·index parameter layout as the constructor.
    void putValue(int index, float value) { put(29 + 4 * static_cast<std::size_t>(index), value); }

    bool big;
    std::vector<uint8_t> bytes;
};

struct HostileCase {
    const char* what;
    // Signed, so a negative size can be handed to the reader.
    long long size;
    std::function<void(Chunk&)> damage;
    bool accepted;
    std::function<void(const tProgram&)> check;
};

inline const std::function<void(Chunk&)> intact = [](Chunk&) {};
inline const std::function<void(const tProgram&)> nothing = [](const tProgram&) {};

// The tuning scale the configuration names while the hostile chunks are read.
inline constexpr uint32_t hostileConfigScale = 3;

// Outside data the chunk reader meets; every accepted record ends with every field in range.
inline std::vector<HostileCase> hostileCases() {
    const int volume = 0;                                      // default 0.7071068
    const int chanVolume = prm::chanIndex(4, prm::chanVolume); // default 0.7071068
    const int arpGate = prm::chanIndex(0, prm::arpGateTime);   // default 0.75
    return {
        {"size 0", 0, intact, false, nothing},
        {"size 1", 1, intact, false, nothing},
        {"size 28", 28, intact, false, nothing},
        {"size 115,183", 115183, intact, false, nothing},
        {"negative size", -1, intact, false, nothing},
        {"size 115,186", 115186, intact, true,
         [](const tProgram& p) { EXPECT_EQ(p.tuningIndex, hostileConfigScale); }},
        {"size 200,000", 200000, intact, true,
         [](const tProgram& p) { EXPECT_EQ(p.tuningIndex, sampleTuning); }},
        {"mark X, valid reversed version", 115236,
         [](Chunk& c) {
             // Stores version 2 in big-endian order under an unknown mark; the next case changes
             // only the mark, so there the little-endian 02 00 00 00 would be read reversed.
             c.bytes[0] = 'X';
             c.bytes[1] = c.bytes[2] = c.bytes[3] = 0;
             c.bytes[4] = 2;
         },
         true, nothing},
        {"mark X, invalid reversed version", 115236, [](Chunk& c) { c.bytes[0] = 'X'; }, false, nothing},
        {"version 99", 115236, [](Chunk& c) { c.put<uint32_t>(1, 99); }, false, nothing},
        {"version 0", 115236, [](Chunk& c) { c.put<uint32_t>(1, 0); }, false, nothing},
        {"version 3", 115236, [](Chunk& c) { c.put<uint32_t>(1, 3); }, false, nothing},
        {"version 1, whole record", 115236, [](Chunk& c) { c.put<uint32_t>(1, 1); }, true,
         [](const tProgram& p) { EXPECT_EQ(p.tuningIndex, sampleTuning); }},
        {"values NaN, -1, 7, infinite", 115236,
         [=](Chunk& c) {
             // A NaN volume is expected to become its default, while values outside 0 to 1 are
             // expected to be clamped.
             c.putValue(volume, nan);
             c.putValue(chanVolume, -1.0f);
             c.putValue(arpGate, 7.0f);
             c.putValue(prm::lastParam, -std::numeric_limits<float>::infinity());
         },
         true,
         [=](const tProgram& p) {
             EXPECT_FLOAT_EQ(p.paramValue(volume), 0.7071068f);
             EXPECT_EQ(p.paramValue(chanVolume), 0.0f);
             EXPECT_EQ(p.paramValue(arpGate), 1.0f);
             EXPECT_EQ(p.paramValue(prm::lastParam), 0.0f);
         }},
        {"unterminated names", 115236,
         [](Chunk& c) {
             // The whole 24-byte name is filled with no terminator, and the check expects the
             // reader to keep 23 characters.
             std::fill_n(c.bytes.begin() + 5, 24, 'A');
             std::fill_n(c.bytes.begin() + 114593 + 5 * 32, 24, 'B');
         },
         true,
         [](const tProgram& p) {
             EXPECT_EQ(std::string(p.name), std::string(23, 'A'));
             EXPECT_EQ(std::string(p.chan[5].name), std::string(23, 'B'));
         }},
        {"edited channel 99", 115236, [](Chunk& c) { c.put<uint32_t>(115114, 99); }, true,
         [](const tProgram& p) { EXPECT_EQ(p.curChan, 15u); }},
        {"drum slot 500", 115236, [](Chunk& c) { c.put<uint32_t>(115118 + 4 * 7, 500); }, true,
         [](const tProgram& p) { EXPECT_EQ(p.curDrumSlot[7], 64u); }},
        {"category 5,000", 115236, [](Chunk& c) { c.put<uint16_t>(114593 + 3 * 32 + 24, 5000); }, true,
         [](const tProgram& p) {
             // The bad category resets channel 3's category and patch, but the neighbouring
             // channel 4 keeps its own.
             EXPECT_EQ(p.chan[3].category, 0);
             EXPECT_EQ(p.chan[3].patch, -1);
             EXPECT_EQ(p.chan[4].category, sampleCategory(4));
         }},
        {"tempo -120", 115236, [](Chunk& c) { c.put(115105, -120.0f); }, true,
         [](const tProgram& p) { EXPECT_EQ(p.tempo, 1.0f); }},
        {"tempo NaN", 115236, [](Chunk& c) { c.put(115105, nan); }, true,
         [](const tProgram& p) { EXPECT_EQ(p.tempo, 120.0f); }},
        {"tempo 1e9", 115236, [](Chunk& c) { c.put(115105, 1e9f); }, true,
         [](const tProgram& p) { EXPECT_EQ(p.tempo, 999.0f); }},
        {"follow byte 0xFE", 115236, [](Chunk& c) { c.bytes[115109] = 0xFE; }, true,
         [](const tProgram& p) { EXPECT_EQ(p.tempoSync, 0); }},
        {"page 7", 115236, [](Chunk& c) { c.put<uint32_t>(115110, 7); }, true,
         [](const tProgram& p) { EXPECT_EQ(p.page, 4u); }},
        {"tuning scale 40, offsets 500 and -500", 115236,
         [](Chunk& c) {
             c.put<uint32_t>(115184, 40);
             c.put<int32_t>(115188, 500);
             c.put<int32_t>(115192, -500);
         },
         true,
         [](const tProgram& p) {
             // The scale index is expected to clamp to 15 and each cent offset to ±99.
             EXPECT_EQ(p.tuningIndex, 15u);
             EXPECT_EQ(p.tuningCents[0], 99);
             EXPECT_EQ(p.tuningCents[1], -99);
         }},
    };
}

// The chunk of a case, in a buffer of exactly the size handed over, so that a reader that reaches
// past it fails under the address sanitizer.
inline std::vector<uint8_t> chunkBytes(const HostileCase& c) {
    // A negative size becomes 0. The chunk is built at full size or larger so that every write and
    // damage offset fits; resize then truncates or pads with zeros. At 115186 it keeps only two
    // bytes of the four-byte tuning index at 115184, and the reader is expected to fall back to
    // the configured scale.
    const std::size_t size = static_cast<std::size_t>(std::max(c.size, 0LL));
    Chunk chunk(false, std::max(tProgram::size, size));
    c.damage(chunk);
    chunk.bytes.resize(size);
    return chunk.bytes;
}

} // namespace programChunks
