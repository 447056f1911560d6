#include "instrument/files/config.h"
#include "instrument/lookupTables.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const float nan = std::numeric_limits<float>::quiet_NaN();

// A recognisable content for every field, all of it in range, so that a field read from the wrong
// place or in the wrong byte order shows.
float valueAt(int index) {
    return static_cast<float>(index % 997) / 997.0f;
}
constexpr float sampleTempo = 97.5f;
constexpr uint32_t samplePage = 3;
constexpr uint32_t sampleCurChan = 11;
constexpr uint32_t sampleTuning = 6;
int32_t sampleCents(int pitch) {
    return 7 * pitch - 40;
}
uint16_t sampleCategory(int ch) {
    return static_cast<uint16_t>(100 + ch);
}
int16_t samplePatch(int ch) {
    return static_cast<int16_t>(ch - 1);
}

// A chunk written in either byte order, field by field at the record's offsets; the big-endian
// form is what a machine of the other order hands over.
class Chunk {
public:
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
        bytes[115109] = 0x03;
        put(115110, samplePage);
        put(115114, sampleCurChan);
        put<uint16_t>(115182, 1);
        if (size >= tProgram::size) {
            put(115184, sampleTuning);
            for (int pitch = 0; pitch < 12; ++pitch) {
                put(115188 + 4 * static_cast<std::size_t>(pitch), sampleCents(pitch));
            }
        }
    }

    template <class T> void put(std::size_t offset, T value) {
        uint8_t raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        if (big) std::reverse(raw, raw + sizeof value);
        std::memcpy(bytes.data() + offset, raw, sizeof value);
    }
    void putValue(int index, float value) { put(29 + 4 * static_cast<std::size_t>(index), value); }

    bool big;
    std::vector<uint8_t> bytes;
};

// The records are 115 KB each: kept on the heap.
class HostChunk : public ::testing::Test {
protected:
    static void SetUpTestSuite() { buildLookupTables(); }
    void SetUp() override { buildDefaultProgram(*defaults); }

    bool read(const void* data, long long size) {
        std::memset(static_cast<void*>(record.get()), 0xEE, sizeof *record);
        return readProgramChunk(*record, data, size, configuration, *defaults);
    }
    bool read(const Chunk& chunk) {
        return read(chunk.bytes.data(), static_cast<long long>(chunk.bytes.size()));
    }

    // Every field of an accepted record lies in its range.
    void expectInRange() {
        EXPECT_EQ(record->endian, 'L');
        for (int i = 0; i < tProgram::numParams; ++i) {
            const float value = record->paramValue(i);
            ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << i << ": " << value;
        }
        EXPECT_EQ(record->name[23], '\0');
        for (int ch = 0; ch < 16; ++ch) {
            EXPECT_EQ(record->chan[ch].name[23], '\0');
            EXPECT_LE(record->chan[ch].category, 999);
            EXPECT_LE(record->curDrumSlot[ch], 64u);
        }
        const float tempo = record->tempo;
        EXPECT_TRUE(tempo >= 1.0f && tempo <= 999.0f) << tempo;
        EXPECT_LE(record->tempoSync, 1);
        EXPECT_LE(record->page, 4u);
        EXPECT_LE(record->curChan, 15u);
        EXPECT_LE(record->tuningIndex, 15u);
        for (int pitch = 0; pitch < 12; ++pitch) {
            const int32_t cents = record->tuningCents[pitch];
            EXPECT_TRUE(cents >= -99 && cents <= 99) << cents;
        }
    }

    void expectSampleFields(bool withOwnTuning) {
        EXPECT_EQ(record->endian, 'L');
        EXPECT_EQ(record->version, 2u);
        EXPECT_STREQ(record->name, "Sample");
        for (int i = 0; i < tProgram::numParams; ++i) {
            ASSERT_EQ(record->paramValue(i), valueAt(i)) << i;
        }
        for (int ch = 0; ch < 16; ++ch) {
            EXPECT_EQ(std::string(record->chan[ch].name), "Chan " + std::to_string(ch));
            EXPECT_EQ(record->chan[ch].category, sampleCategory(ch));
            EXPECT_EQ(record->chan[ch].patch, samplePatch(ch));
            EXPECT_EQ(record->curDrumSlot[ch], static_cast<uint32_t>(4 * ch));
        }
        EXPECT_EQ(record->tempo, sampleTempo);
        EXPECT_EQ(record->tempoSync, 1);
        EXPECT_EQ(record->page, samplePage);
        EXPECT_EQ(record->curChan, sampleCurChan);
        EXPECT_EQ(record->spare, 1);
        if (withOwnTuning) {
            EXPECT_EQ(record->tuningIndex, sampleTuning);
            for (int pitch = 0; pitch < 12; ++pitch) {
                EXPECT_EQ(record->tuningCents[pitch], sampleCents(pitch)) << pitch;
            }
        }
    }

    std::unique_ptr<tProgram> defaults = std::make_unique<tProgram>();
    std::unique_ptr<tProgram> record = std::make_unique<tProgram>();
    tConfig configuration;
};

TEST_F(HostChunk, EitherByteOrderReadsBackFieldByField) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        ASSERT_TRUE(read(Chunk(big)));
        expectSampleFields(true);
    }
}

struct TuningCase {
    bool big;
    std::size_t size;
    int32_t configScale;
    uint32_t index;    // the record's scale afterwards
    int32_t cents[12]; // and its offsets
};

// A record without tuning fields takes the configuration's scale, in this machine's byte order
// even when the rest of the record was reversed; a whole record keeps its own.
TEST_F(HostChunk, TuningComesFromTheRecordOrForAShortOneFromTheConfiguration) {
    for (int pitch = 0; pitch < 12; ++pitch) {
        configuration.userScaleCents[2][pitch] = pitch - 30;
    }
    const TuningCase cases[] = {
        {false, 115184, 6, 6, {0, 50, 0, 0, -50, 0, 0, 0, -50, 0, 0, -50}}, // "Arabic Scale"
        {false, 115184, 10, 10, {-30, -29, -28, -27, -26, -25, -24, -23, -22, -21, -20, -19}},
        {false, 115235, 3, 3, {0, -14, -8, 12, -16, 4, -22, -4, -29, -12, -2, -18}},
        {true, 115184, 3, 3, {0, -14, -8, 12, -16, 4, -22, -4, -29, -12, -2, -18}},
        {true, 115184, 10, 10, {-30, -29, -28, -27, -26, -25, -24, -23, -22, -21, -20, -19}},
        {false, 115236, 10, 6, {-40, -33, -26, -19, -12, -5, 2, 9, 16, 23, 30, 37}},
        {true, 115236, 10, 6, {-40, -33, -26, -19, -12, -5, 2, 9, 16, 23, 30, 37}},
    };
    for (const TuningCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.big ? "big " : "little ") << c.size << " config " << c.configScale);
        configuration.tuningScale = c.configScale;
        Chunk chunk(c.big, c.size);
        // Partial tuning bytes of a short chunk mean nothing.
        if (c.size < tProgram::size) {
            std::fill(chunk.bytes.begin() + tProgram::sizeWithoutTuning, chunk.bytes.end(), 0x7F);
        }
        ASSERT_TRUE(read(chunk));
        expectSampleFields(false);
        EXPECT_EQ(record->tuningIndex, c.index);
        for (int pitch = 0; pitch < 12; ++pitch) {
            EXPECT_EQ(record->tuningCents[pitch], c.cents[pitch]) << pitch;
        }
    }
}

struct HostileCase {
    const char* what;
    long long size;
    std::function<void(Chunk&)> damage;
    bool accepted;
    std::function<void(const tProgram&)> check;
};

const std::function<void(Chunk&)> intact = [](Chunk&) {};
const std::function<void(const tProgram&)> nothing = [](const tProgram&) {};

// Outside data the chunk reader meets; every accepted record ends with every field in range.
std::vector<HostileCase> hostileCases() {
    const int volume = 0;                         // default 0.7071068
    const int chanVolume = prm::chanIndex(4, 20); // default 0.7071068
    const int arpGate = prm::chanIndex(0, 739);   // default 0.75
    return {
        {"size 0", 0, intact, false, nothing},
        {"size 1", 1, intact, false, nothing},
        {"size 28", 28, intact, false, nothing},
        {"size 115,183", 115183, intact, false, nothing},
        {"negative size", -1, intact, false, nothing},
        {"size 115,186", 115186, intact, true,
         [](const tProgram& p) { EXPECT_EQ(p.tuningIndex, 3u); }}, // the configuration's
        {"size 200,000", 200000, intact, true,
         [](const tProgram& p) { EXPECT_EQ(p.tuningIndex, sampleTuning); }},
        {"mark X, valid reversed version", 115236,
         [](Chunk& c) {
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
             EXPECT_EQ(p.tuningIndex, 15u);
             EXPECT_EQ(p.tuningCents[0], 99);
             EXPECT_EQ(p.tuningCents[1], -99);
         }},
    };
}

TEST_F(HostChunk, HostileChunksAreRefusedOrSanitised) {
    configuration.tuningScale = 3;
    EXPECT_FALSE(read(nullptr, static_cast<long long>(tProgram::size)));
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.what);
        // A chunk never reaches past its own buffer: the buffer is exactly the size handed over.
        Chunk chunk(false,
                    std::max<std::size_t>(tProgram::size, static_cast<std::size_t>(std::max(c.size, 0LL))));
        c.damage(chunk);
        chunk.bytes.resize(static_cast<std::size_t>(std::max(c.size, 0LL)));
        ASSERT_EQ(read(chunk.bytes.data(), c.size), c.accepted);
        if (!c.accepted) continue;
        expectInRange();
        c.check(*record);
    }
}

} // namespace
