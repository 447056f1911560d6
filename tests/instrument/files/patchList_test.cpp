// Factory patch banks: records in both byte orders, colours, failures, hostile and cut files.
#include "instrument/files/patchRecord.h"
#include "instrument/state/paramLocals.h"
#include "tests/instrument/files/bankFixture.h"

#include <cmath>
#include <functional>

namespace {

constexpr int numFixtureValues = 21; // locals 17 .. 37: up to "Seq.On"
// Position of the sequencer switch within a channel's values, counted from the first common
// parameter, so it must fall below numFixtureValues for the vector to hold it.
constexpr int seqOn = prm::seqOn - prm::commonFirst;

// Fills the values as a ramp, base + i/64 (base 0.2 gives 0.2, 0.215625, 0.23125 …), so a value
// read from the wrong slot or channel shows up; the sequencer slot is then overwritten with 1 when
// sequenced and 0.5 otherwise.
tPatchData::tChan fixtureChan(const std::string& name, float base, bool sequenced = false) {
    tPatchData::tChan chan{name, std::vector<float>(numFixtureValues)};
    for (int i = 0; i < numFixtureValues; ++i)
        chan.values[i] = base + static_cast<float>(i) / 64.0f;
    chan.values[seqOn] = sequenced ? 1.0f : 0.5f;
    return chan;
}

// Nine global values: eight fixed fractions and, ninth, the tempo.
std::vector<float> fixtureGlobals(float tempo) {
    return {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, tempo};
}

// A single; a single with the sequencer on; a combination of 4; a combination of 2 with the
// sequencer on in its second channel. The stored colours are all wrong on purpose.
std::vector<tPatchData> fixturePatches() {
    // Loading does not keep the channel names "ignored" and "" of the two singles: expectPatch
    // checks a single's channel against its patch name instead.
    return {
        {"Lead", 0, {fixtureChan("ignored", 0.0f)}, fixtureGlobals(0.0f)},
        {"Seq Lead", 0, {fixtureChan("", 0.1f, true)}, fixtureGlobals(140.0f)},
        {"Layer",
         8,
         {fixtureChan("A", 0.2f), fixtureChan("B", 0.3f), fixtureChan("C", 0.4f), fixtureChan("D", 0.5f)},
         fixtureGlobals(0.0f)},
        {"Seq Layer", 0, {fixtureChan("E", 0.6f), fixtureChan("F", 0.7f, true)}, fixtureGlobals(90.0f)},
    };
}

// Offsets in the fixture's image: a channel of 21 values takes 112 bytes, the globals 40.
constexpr size_t countAt = 44;
// Each patch is a 32-byte header, 112 bytes per channel and 40 bytes of globals: 48 + 32 + 112 +
// 40 = 232 for a single, and 416 + 32 + 4 × 112 + 40 = 936 for the four-channel combination.
constexpr size_t patchAt[5] = {48, 232, 416, 936, 1232}; // the last: the end of the file
// Within a patch: a 24-byte name, a 16-bit colour, a 16-bit channel count and a 32-bit rest size,
// then the channels.
constexpr size_t nameAt = 0, colourAt = 24, chansAt = 26, restAt = 28, chanAt = 32;
// A 24-byte name, a 4-byte value count and 21 four-byte values: 24 + 4 + 84 = 112.
constexpr size_t chanBytes = 112;
constexpr size_t valueCountAt = 24; // within a channel
// Within a patch: the global count after its channels.
constexpr size_t globalsAt(int numChs) {
    // For two channels this is 32 + 2 × 112 = 256 bytes from the patch's start; the count and its
    // nine values take 4 + 9 × 4 = 40 bytes.
    return chanAt + chanBytes * numChs;
}

// Indexes the loaded list by position, not by category number; seqnPatch maps a number to its
// position.
const tPatchCategory& category(int position) {
    return patchList.categories[position];
}

// Checks a loaded patch against the data it was written from: name, channel count, each channel's
// name and values, and exactly nine globals.
void expectPatch(const tPatch& patch, const tPatchData& data) {
    EXPECT_STREQ(patch.name, data.name.c_str());
    ASSERT_EQ(patch.numChs, static_cast<int16_t>(data.chans.size()));
    for (int k = 0; k < patch.numChs; ++k) {
        const tPatchChan& chan = patch.chans[k];
        // A single is named after its patch.
        EXPECT_STREQ(chan.name, patch.numChs == 1 ? data.name.c_str() : data.chans[k].name.c_str());
        ASSERT_EQ(chan.numValues, numFixtureValues);
        // Compares only the first numValues floats; the zero check below shows the array reaches
        // maxPatchValues.
        EXPECT_EQ(std::vector<float>(chan.values, chan.values + chan.numValues), data.chans[k].values);
        // Room for every value of a channel, the rest zero.
        EXPECT_EQ(chan.values[maxPatchValues - 1], 0.0f);
    }
    ASSERT_EQ(patch.numVals, 9);
    EXPECT_EQ(std::vector<float>(patch.vals, patch.vals + 9), data.globals);
}

using PatchBanks = BankFixture;

// Writes the same four patches in each byte order into a file whose name gives number 12 and name
// "Strings", and expects identical contents either way, with each patch's colour taken from what
// it is rather than what was stored.
TEST_F(PatchBanks, RoundTripInBothByteOrdersWithTheColoursOfWhatEachPatchIs) {
    const std::vector<tPatchData> patches = fixturePatches();
    for (const tByteOrder order : {tByteOrder::machine, tByteOrder::reversed}) {
        SCOPED_TRACE(order == tByteOrder::machine ? "machine order" : "reversed order");
        clear();
        const tBankImage image = patchBankImage(patches, order);
        // The size matching the end offset confirms the layout constants the other tests poke
        // into.
        ASSERT_EQ(image.size(), patchAt[4]);
        put("012 Strings.pth", image);
        ASSERT_TRUE(loadPatchBanks(appFolder()));
        ASSERT_EQ(patchList.numCategories, 1);
        EXPECT_EQ(patchList.firstUser, 1);
        EXPECT_EQ(seqnPatch[12], 0);
        const tPatchCategory& ctg = category(0);
        EXPECT_EQ(ctg.number, 12);
        EXPECT_STREQ(ctg.name, "Strings");
        // Number 12 falls in the 10 to 39 band, which CategoryColoursFollowTheirNumbers shows gets
        // colour 4.
        EXPECT_EQ(ctg.colour, 4);
        ASSERT_EQ(ctg.numPatches, 4);
        // Single 1, sequenced single 3, combination 2, sequenced combination 4.
        const uint16_t colours[] = {1, 3, 2, 4};
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            expectPatch(ctg.patches[p], patches[p]);
            EXPECT_EQ(ctg.patches[p].colour, colours[p]);
        }
        EXPECT_EQ(logged("- Kestrova:Ondrix: Total 4 Patches (Combi 2, Single 2)\n"), 1);
        // The bool compares as 0 or 1: the byte-order line is logged once for the reversed image
        // and never for the machine one.
        EXPECT_EQ(logged("- [000 Strings] Patch endian doesn't matched.\n"), order == tByteOrder::reversed);
        EXPECT_TRUE(boxes().empty());
    }
}

// Each rest size is the byte count after its patch's 32-byte header: 232 − 48 − 32 = 152 for the
// single, and (28 + 4 × 21) × 4 + 4 + 4 × 9 = 488 = 936 − 416 − 32 for the four-channel
// combination.
TEST_F(PatchBanks, TheRestSizeIsWrittenAsComputedAndSkippedOnReading) {
    tBankImage image = patchBankImage(fixturePatches());
    uint32_t rest[4];
    for (int p = 0; p < 4; ++p)
        std::memcpy(&rest[p], image.data() + patchAt[p] + restAt, 4);
    EXPECT_EQ(rest[0], patchAt[1] - patchAt[0] - 32);
    EXPECT_EQ(rest[2], (28u + 4 * 21) * 4 + 4 + 4 * 9);
    EXPECT_EQ(rest[3], patchAt[4] - patchAt[3] - 32);

    // With the first rest size at its maximum and the third at zero all four patches still load
    // intact, so the reader walks records by their counts rather than seeking by the rest size.
    poke<uint32_t>(image, patchAt[0] + restAt, 0xFFFFFFFF);
    poke<uint32_t>(image, patchAt[2] + restAt, 0);
    put("000 Test.pth", image);
    ASSERT_TRUE(loadPatchBanks(appFolder()));
    EXPECT_EQ(category(0).numPatches, 4);
    expectPatch(category(0).patches[3], fixturePatches()[3]);
}

// Pairs at each band edge: 0–9 and 40–59 give 1, 10–39 give 4, 60–99 give 2, 100–101 give 5,
// 102–119 give 6, and 120 to 999 give 3.
TEST_F(PatchBanks, CategoryColoursFollowTheirNumbers) {
    const struct {
        int number;
        int16_t colour;
    } rows[] = {{0, 1},  {9, 1},   {10, 4},  {39, 4},  {40, 1},  {59, 1},  {60, 2},
                {99, 2}, {100, 5}, {101, 5}, {102, 6}, {119, 6}, {120, 3}, {999, 3}};
    for (const auto& row : rows) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d C.pth", row.number);
        // Empty banks leave every patch count at zero, so only the category colours are tested.
        put(name, patchBankImage({}));
    }
    ASSERT_TRUE(loadPatchBanks(appFolder()));
    ASSERT_EQ(patchList.numCategories, static_cast<int>(std::size(rows)));
    for (const auto& row : rows) {
        const int position = seqnPatch[row.number];
        ASSERT_GE(position, 0) << row.number;
        EXPECT_EQ(category(position).colour, row.colour) << row.number;
    }
    // The total line is written once for the whole load, not per file.
    EXPECT_EQ(logged("Total 0 Patches (Combi 0, Single 0)"), 1);
}

// Files load in name order: the first fully, the second is passed over with a log line, the third
// stops the load at its second patch, and the fourth is never read.
TEST_F(PatchBanks, AFailingFileStopsTheLoadAndAnotherVersionIsPassedOver) {
    tBankImage version2 = patchBankImage(fixturePatches());
    // Offset 40 holds the file version; the log below reports the poked 2.
    poke<uint32_t>(version2, 40, 2);
    tBankImage broken = patchBankImage(fixturePatches());
    // The second patch claims 17 channels, one over the limit of 16 that the hostile rows also
    // test.
    poke<int16_t>(broken, patchAt[1] + chansAt, 17);
    put("000 First.pth", patchBankImage(fixturePatches()));
    put("001 Newer.pth", version2);
    put("002 Broken.pth", broken);
    put("003 Last.pth", patchBankImage(fixturePatches()));
    EXPECT_FALSE(loadPatchBanks(appFolder()));
    EXPECT_EQ(boxes(), std::vector<std::string>{box("Too many channels in a patch.", "002 Broken.pth")});
    EXPECT_EQ(logged("[ERROR] 002 Broken - 001 Seq Lead\n"), 1);
    EXPECT_EQ(logged("[ERROR] 001 Newer : patch file version not supported. (2)\n"), 1);
    EXPECT_EQ(logged("Total"), 0);
    // All four categories are listed even though loading stopped at the third.
    ASSERT_EQ(patchList.numCategories, 4);
    EXPECT_EQ(category(0).numPatches, 4);
    EXPECT_EQ(category(1).numPatches, 0);
    EXPECT_EQ(category(2).numPatches, 1); // the patch before the damaged one
    EXPECT_EQ(category(3).numPatches, 0);
    // The passed-over version still maps its number, while the unread fourth file's number stays
    // at -1.
    EXPECT_EQ(seqnPatch[1], 1);
    EXPECT_EQ(seqnPatch[3], -1);
}

// Each row damages one field of a valid image and gives the box it expects, empty for a load, and
// how many patches survive; refused counts are negative ones, 129 or more patches, 0 or over 16
// channels, 0 or 1,790 values, and over 9 globals.
TEST_F(PatchBanks, HostileFilesGiveTheirBoxOrLoad) {
    const std::string patchCount = "Invalid number of patches in a category.";
    const std::string tooManyPatches = "Too many patches in a category.";
    const std::string chanCount = "Invalid number of channels in a patch.";
    const std::string tooManyChans = "Too many channels in a patch.";
    const std::string valueCount = "Invalid number of values in a patch.";
    const std::string globalCount = "Invalid number of global values in a patch.";
    // 48 + 32 + 24 = 104: the value count of the first patch's only channel.
    const size_t p0Values = patchAt[0] + chanAt + valueCountAt;
    // 936 + 32 + 112 + 24 = 1104: the value count of the last patch's second channel.
    const size_t p3Chan1Values = patchAt[3] + chanAt + chanBytes + valueCountAt;
    // 936 + 256 = 1192, leaving the file's last 40 bytes for the globals.
    const size_t p3Globals = patchAt[3] + globalsAt(2);
    // patchesKept counts the patches loaded before the damaged one, and check runs extra
    // expectations after the load.
    struct Row {
        std::string name;
        std::function<void(tBankImage&)> mutate;
        std::string box; // empty: loads
        int patchesKept;
        std::function<void()> check = [] {};
    };
    const auto i32 = [](size_t at, int32_t value) {
        return [=](tBankImage& b) { poke<int32_t>(b, at, value); };
    };
    const auto i16 = [](size_t at, int16_t value) {
        return [=](tBankImage& b) { poke<int16_t>(b, at, value); };
    };
    std::vector<Row> rows = {
        {"patches -1", i32(countAt, -1), patchCount, 0},
        {"patches 0", i32(countAt, 0), "", 0},
        {"patches 129", i32(countAt, 129), tooManyPatches, 0},
        {"patches 0x7FFFFFFF", i32(countAt, 0x7FFFFFFF), tooManyPatches, 0},
        {"patches beyond the file", i32(countAt, 5), patchCount, 4},
        {"channels -1", i16(patchAt[0] + chansAt, -1), chanCount, 0},
        {"channels 0", i16(patchAt[0] + chansAt, 0), chanCount, 0},
        {"channels 17", i16(patchAt[0] + chansAt, 17), tooManyChans, 0},
        {"channels 0x7FFF", i16(patchAt[0] + chansAt, 0x7FFF), tooManyChans, 0},
        {"channels beyond the file", i16(patchAt[3] + chansAt, 16), chanCount, 3},
        {"values -1", i32(p0Values, -1), valueCount, 0},
        {"values 0", i32(p0Values, 0), valueCount, 0},
        {"values 1,790", i32(p0Values, 1790), valueCount, 0},
        {"values 0x7FFFFFFF", i32(p0Values, 0x7FFFFFFF), valueCount, 0},
        {"values beyond the file", i32(p3Chan1Values, 1789), valueCount, 3},
        {"globals -1", i32(p3Globals, -1), globalCount, 3},
        {"globals 10", i32(p3Globals, 10), globalCount, 3},
        {"globals 0x7FFFFFFF", i32(p3Globals, 0x7FFFFFFF), globalCount, 3},
        {"patch name without a zero byte",
         [](tBankImage& b) { std::fill_n(b.begin() + patchAt[0], 24, 'N'); }, "", 4,
         [] {
             // A 24-byte name with no zero byte is cut to 23 characters, and the single's channel
             // takes the cut name too.
             const std::string name(23, 'N');
             EXPECT_EQ(category(0).patches[0].name, name);
             EXPECT_EQ(category(0).patches[0].chans[0].name, name);
         }},
        {"channel name without a zero byte",
         [](tBankImage& b) { std::fill_n(b.begin() + patchAt[2] + chanAt, 24, 'C'); }, "", 4,
         [] { EXPECT_EQ(category(0).patches[2].chans[0].name, std::string(23, 'C')); }},
        {"stored colour", i16(patchAt[0] + colourAt, 7), "", 4,
         [] { EXPECT_EQ(category(0).patches[0].colour, 1); }},
        {"another kind", [](tBankImage& b) { b[20] = 'U'; }, "Patches file ID is not correct.", 0},
    };
    // A last patch with fewer global values loads them; only the ninth is a tempo.
    for (int32_t g = 0; g <= 8; ++g)
        rows.push_back({"globals " + std::to_string(g), i32(p3Globals, g), "", 4, [g] {
                            // Patch 3 is the last, so a short global count only leaves unread
                            // bytes at the file's end; the values it does count load in order.
                            const tPatch& patch = category(0).patches[3];
                            ASSERT_EQ(patch.numVals, g);
                            for (int i = 0; i < g; ++i)
                                EXPECT_EQ(patch.vals[i], fixtureGlobals(90.0f)[i]);
                        }});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clear();
        tBankImage image = patchBankImage(fixturePatches());
        row.mutate(image);
        put("000 Test.pth", image);
        // The load reports success exactly when no box is expected.
        EXPECT_EQ(loadPatchBanks(appFolder()), row.box.empty());
        expectBox(row.box, "000 Test.pth");
        // A failing file still keeps its category in the list.
        ASSERT_EQ(patchList.numCategories, 1);
        EXPECT_EQ(category(0).numPatches, row.patchesKept);
        row.check();
    }
}

// A cut up to the start of the last patch's channels reports the patch count, one at its second
// channel or at its global count reports the values, and one inside its globals reports the
// globals; size 0 fails the ID check.
TEST_F(PatchBanks, FileCutAtEveryRecordBoundary) {
    const std::string patchCount = "Invalid number of patches in a category.";
    const struct {
        size_t size;
        std::string box;
        int patchesKept;
    } cuts[] = {
        {0, "Patches file ID is not correct.", 0},
        {countAt, patchCount, 0},
        {patchAt[0], patchCount, 0},
        {patchAt[0] + chanAt, patchCount, 0},
        {patchAt[0] + chanAt + valueCountAt + 4, patchCount, 0},
        {patchAt[1], patchCount, 0},
        {patchAt[2], patchCount, 1},
        {patchAt[3], patchCount, 3},
        {patchAt[3] + chanAt, patchCount, 3},
        {patchAt[3] + chanAt + chanBytes, "Invalid number of values in a patch.", 3},
        {patchAt[3] + globalsAt(2), "Invalid number of values in a patch.", 3},
        {patchAt[3] + globalsAt(2) + 4, "Invalid number of global values in a patch.", 3},
        {patchAt[4] - 1, "Invalid number of global values in a patch.", 3},
        {patchAt[4], "", 4},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.size);
        clear();
        tBankImage image = patchBankImage(fixturePatches());
        image.resize(cut.size);
        put("000 Test.pth", image);
        EXPECT_EQ(loadPatchBanks(appFolder()), cut.box.empty());
        expectBox(cut.box, "000 Test.pth");
        ASSERT_EQ(patchList.numCategories, 1);
        EXPECT_EQ(category(0).numPatches, cut.patchesKept);
    }
}

// Freeing clears the category count, the first category's patch array and count and the number
// map, and writes no log line containing "freePatches()".
TEST_F(PatchBanks, FreeingEmptiesTheListAndEveryNumber) {
    put("007 Keys.pth", patchBankImage(fixturePatches()));
    ASSERT_TRUE(loadPatchBanks(appFolder()));
    freePatchBanks();
    EXPECT_EQ(patchList.numCategories, 0);
    EXPECT_EQ(category(0).patches, nullptr);
    EXPECT_EQ(category(0).numPatches, 0);
    EXPECT_EQ(seqnPatch[7], -1);
    EXPECT_EQ(logged("freePatches()"), 0);
}

} // namespace
