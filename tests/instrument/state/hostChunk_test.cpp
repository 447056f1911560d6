/*
 * Tests reading a host chunk into a program record: chunks in either byte order read back field by
 * field, short chunks without tuning take their scale from the configuration, and malformed chunks
 * are either refused or accepted with every field in range. The fixture keeps a defaults record
 * and a target record on the heap and hands both, with a configuration, to readProgramChunk. Each
 * read first overwrites the target with a fill pattern, so a field the reader leaves unwritten
 * cannot pass by keeping a value from an earlier read in the same loop.
 */
#include "dsp/lookupTables.h"
#include "instrument/files/config.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "tests/instrument/state/programChunks.h"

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

using namespace programChunks;

// The records are 115 KB each: kept on the heap.
class HostChunk : public ::testing::Test {
protected:
    // Built once for the whole suite, before the first test's SetUp runs.
    static void SetUpTestSuite() { buildLookupTables(); }
    // Rebuilt for every test, so a test never sees defaults another test changed.
    void SetUp() override { buildDefaultProgram(*defaults); }

    bool read(const void* data, long long size) {
        // The 0xEE bytes stand in for whatever the reader fails to write; the later checks then
        // catch them against the expected values or ranges.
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
        // Index 23 must hold a terminator whatever the chunk held there, so the name reads as a C
        // string.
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

    // Pass false when the tuning came from the configuration; then only the fields every chunk
    // size carries are compared.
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
            // The sample chunk gives each channel a drum slot of four times its number, e.g.
            // channel 3 gets 12.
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
        // The rows with configuration scale 10 expect exactly these offsets: -30 for pitch 0 up to
        // -19 for pitch 11.
        configuration.userScaleCents[2][pitch] = pitch - 30;
    }
    // Sizes 115184 and 115235 count as short and take the configuration's scale. Size 115236 is a
    // whole record: it keeps its own scale 6 even when the configuration says 10.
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
            // The 0x7F filler makes any offsets read from the partial tuning bytes differ from the
            // expected ones.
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

TEST_F(HostChunk, HostileChunksAreRefusedOrSanitised) {
    configuration.tuningScale = hostileConfigScale;
    // A null buffer is refused even when the size claims a whole record.
    EXPECT_FALSE(read(nullptr, static_cast<long long>(tProgram::size)));
    for (const HostileCase& c : hostileCases()) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = chunkBytes(c);
        // c.size can differ from the length of the built bytes, so the reader sees the size the
        // case declares.
        ASSERT_EQ(read(bytes.data(), c.size), c.accepted);
        if (!c.accepted) continue;
        expectInRange();
        // After the general range checks, each case checks the fields it targeted.
        c.check(*record);
    }
}

} // namespace
