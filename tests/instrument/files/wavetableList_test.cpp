// Wavetable banks: loading, order, failures, hostile files and the region checks.
#include "tests/instrument/files/bankFixture.h"

#include <functional>

namespace {

// Two samples for bank 0, so regions naming bank 0 with sample 0 or 1 have a sample to resolve to,
// while the tests' sample 7 or 9 names none.
std::vector<tSampleData> fixtureSamples() {
    return {{44100, 2, {100, -200, 300, -400}}, {22050, 0, {7}}};
}
// One melody wavetable with two regions over the fixture's samples.
std::vector<tWavetableData> fixtureWaves() {
    // The second field is nonzero, and the round trip reads it back as keyFollow true; each region
    // is bank, sample, root key and a fourth value, as its tSampleID is compared.
    return {{"Lead", 1, {{0, 0, 60, 64}, {0, 1, 72, 127}}}};
}
// Offsets in the fixture's image.
constexpr size_t countAt = 48, nameAt = 52, flagAt = 76, regionsAt = 77, bankAt = 79, sampleAt = 81,
                 rootAt = 83;
// The whole image with two 8-byte regions: bankAt 79 plus 2 × 8 gives 95, the one cut that loads.
constexpr size_t fixtureSize = 95;

// No bounds check on the position, so callers assert numCategories before calling this.
const tWavetableCategory& category(int position) {
    return wavetableList.categories[position];
}

class WavetableBanks : public BankFixture {
protected:
    // The sample bank is loaded first so that the wavetables' regions can resolve against it;
    // ASSERT_TRUE stops the test if it fails.
    void SetUp() override {
        BankFixture::SetUp();
        put("000 Test.smp", sampleBankImage(fixtureSamples()));
        ASSERT_TRUE(loadSampleBanks(appFolder()));
        clear();
    }
};

TEST_F(WavetableBanks, RoundTripInBothByteOrders) {
    // A reversed image loads the same data and logs the endian message once; the machine order
    // never logs it.
    for (const tByteOrder order : {tByteOrder::machine, tByteOrder::reversed}) {
        clear();
        put("007 Leads.wvt", wavetableBankImage(kWavetableDrum, fixtureWaves(), order));
        ASSERT_TRUE(loadWavetableBanks(appFolder()));
        ASSERT_EQ(wavetableList.numCategories, 1);
        // seqnWavetable maps the category number 7 from the file name to its position 0 in the
        // list.
        EXPECT_EQ(seqnWavetable[7], 0);
        const tWavetableCategory& ctg = category(0);
        EXPECT_EQ(ctg.number, 7);
        EXPECT_STREQ(ctg.name, "Leads");
        EXPECT_EQ(ctg.kind, kWavetableDrum);
        ASSERT_EQ(ctg.numWvTbls, 1);
        const tWavetable& w = ctg.wavetables[0];
        EXPECT_STREQ(w.name, "Lead");
        EXPECT_TRUE(w.keyFollow);
        ASSERT_EQ(w.numWaves, 2);
        EXPECT_EQ(w.waves[0], (tSampleID{0, 0, 60, 64}));
        EXPECT_EQ(w.waves[1], (tSampleID{0, 1, 72, 127}));
        // The total splits wavetables by their category's kind, so a drum bank adds to Drum.
        EXPECT_EQ(logged("- Kestrova:Ondrix: Total 1 Wavetables (Melody 0, Drum 1)"), 1);
        EXPECT_EQ(logged("- Kestrova:Ondrix: [000 Leads] Wavetable endian doesn't matched."),
                  order == tByteOrder::reversed ? 1 : 0);
        EXPECT_TRUE(boxes().empty());
    }
}

// Numbers are compared as numbers: 2, 003 and 10 come out in that order, though "10" sorts first
// as text, and the .txt file is ignored.
TEST_F(WavetableBanks, CategoriesInNaturalOrderWithTheirNumbers) {
    put("10 Bass.wvt", wavetableBankImage(kWavetableMelody, fixtureWaves()));
    put("2 Pads.wvt", wavetableBankImage(kWavetableMelody, {}));
    put("003 Kit.wvt", wavetableBankImage(kWavetableDrum, fixtureWaves()));
    put("not a bank.txt", {});
    ASSERT_TRUE(loadWavetableBanks(appFolder()));
    ASSERT_EQ(wavetableList.numCategories, 3);
    EXPECT_EQ(category(0).number, 2);
    EXPECT_EQ(category(1).number, 3);
    EXPECT_EQ(category(2).number, 10);
    EXPECT_EQ(seqnWavetable[2], 0);
    EXPECT_EQ(seqnWavetable[3], 1);
    EXPECT_EQ(seqnWavetable[10], 2);
    // A category without wavetables loads as an empty one.
    EXPECT_EQ(category(0).numWvTbls, 0);
    // Pads adds nothing, so Bass (melody) and Kit (drum) give the total of 2.
    EXPECT_EQ(logged("Total 2 Wavetables (Melody 1, Drum 1)"), 1);
}

// Before any load, and after a load with no banks, every number looks up as -1.
TEST_F(WavetableBanks, NoFileIsAnEmptyListAndEveryNumberFindsNothing) {
    for (const int number : {0, 1, 127, 999})
        EXPECT_EQ(seqnWavetable[number], -1) << number;
    EXPECT_TRUE(loadWavetableBanks(appFolder()));
    EXPECT_EQ(wavetableList.numCategories, 0);
    EXPECT_EQ(logged("- Kestrova:Ondrix: Total 0 Wavetables (Melody 0, Drum 0)"), 1);
    for (const int number : {0, 1, 127, 999})
        EXPECT_EQ(seqnWavetable[number], -1) << number;

    put("001 One.wvt", wavetableBankImage(kWavetableMelody, fixtureWaves()));
    ASSERT_TRUE(loadWavetableBanks(appFolder()));
    EXPECT_EQ(seqnWavetable[1], 0);
    // A missing number never leads to the first category.
    for (const int number : {0, 2, 999})
        EXPECT_EQ(seqnWavetable[number], -1) << number;
}

// Middle holds Lead and then Broken, whose 17 regions are too many.
TEST_F(WavetableBanks, AFailingFileStopsTheLoadAndKeepsWhatWasReadBeforeIt) {
    std::vector<tWavetableData> waves = fixtureWaves();
    waves.push_back({"Broken", 1, std::vector<tSampleID>(17, tSampleID{0, 0, 60, 127})});
    put("000 First.wvt", wavetableBankImage(kWavetableMelody, fixtureWaves()));
    put("001 Middle.wvt", wavetableBankImage(kWavetableMelody, waves));
    put("002 Last.wvt", wavetableBankImage(kWavetableMelody, fixtureWaves()));
    EXPECT_FALSE(loadWavetableBanks(appFolder()));
    EXPECT_EQ(boxes(), std::vector<std::string>{box("Too many waves in a wavetables.", "001 Middle.wvt")});
    EXPECT_EQ(logged("[ERROR] Kestrova:Ondrix: [001 Middle] (001 Broken) too many waves in wavetables"), 1);
    EXPECT_EQ(logged("Total"), 0);
    // All three categories stay in the list, but loading stops at Middle: its Lead is kept, Last
    // is never read and keeps 0 wavetables, and no Total line is logged.
    ASSERT_EQ(wavetableList.numCategories, 3);
    EXPECT_EQ(category(0).numWvTbls, 1);
    EXPECT_EQ(category(1).numWvTbls, 1);
    EXPECT_EQ(category(2).numWvTbls, 0);
    // The unread category's number is not mapped.
    EXPECT_EQ(seqnWavetable[2], -1);
}

TEST_F(WavetableBanks, HostileFilesGiveTheirBoxOrAreMadeSafe) {
    const std::string invalid = "Wavetables file has invalid data.";
    const std::string tooMany = "too many wavetables in a category.";
    const std::string tooManyWaves = "Too many waves in a wavetables.";
    struct Row {
        std::string name;
        std::function<void(tBankImage&)> mutate;
        std::string box; // empty: loads
        std::function<void()> check;
    };
    // Builds a check that the single category holds `expected` wavetables.
    const auto wavetables = [](int expected) {
        return [expected] { EXPECT_EQ(category(0).numWvTbls, expected); };
    };
    // A bad region keeps its sample, root key and fourth value but gets silentBank, and resolves
    // to dummySample; the second region is left as it was.
    const auto silentRegion = [](int16_t sample, int16_t root) {
        return [=] {
            const tWavetable& w = category(0).wavetables[0];
            ASSERT_EQ(w.numWaves, 2);
            // Kept in place so that the key split stays, but it names no sample.
            EXPECT_EQ(w.waves[0], (tSampleID{silentBank, sample, root, 64}));
            EXPECT_EQ(regionSample(&w.waves[0]), &dummySample);
            EXPECT_EQ(w.waves[1], (tSampleID{0, 1, 72, 127}));
        };
    };
    // Count limits: -1, 129 and 0x7FFFFFFF fail as too many, while 128 passes that check and then
    // runs past the 95-byte file; regions 17 fail as too many, 3 passes and runs past the end; a
    // 24-byte name without a zero keeps 23 characters; any nonzero key-follow byte reads as true;
    // offset 20 holds the file ID and 40 the version.
    const Row rows[] = {
        {"count -1", [](tBankImage& b) { poke<int32_t>(b, countAt, -1); }, tooMany, wavetables(0)},
        {"count 0", [](tBankImage& b) { poke<int32_t>(b, countAt, 0); }, "", wavetables(0)},
        {"count 129", [](tBankImage& b) { poke<int32_t>(b, countAt, 129); }, tooMany, wavetables(0)},
        {"count 0x7FFFFFFF", [](tBankImage& b) { poke<int32_t>(b, countAt, 0x7FFFFFFF); }, tooMany,
         wavetables(0)},
        {"count beyond the file", [](tBankImage& b) { poke<int32_t>(b, countAt, 128); }, invalid,
         wavetables(0)},
        {"regions -1", [](tBankImage& b) { poke<int16_t>(b, regionsAt, -1); }, tooManyWaves, wavetables(0)},
        {"regions 0", [](tBankImage& b) { poke<int16_t>(b, regionsAt, 0); }, "",
         [] { EXPECT_EQ(category(0).wavetables[0].numWaves, 0); }},
        {"regions 17", [](tBankImage& b) { poke<int16_t>(b, regionsAt, 17); }, tooManyWaves, wavetables(0)},
        {"regions 0x7FFF", [](tBankImage& b) { poke<int16_t>(b, regionsAt, 0x7FFF); }, tooManyWaves,
         wavetables(0)},
        {"regions beyond the file", [](tBankImage& b) { poke<int16_t>(b, regionsAt, 3); }, invalid,
         wavetables(0)},
        {"name without a zero byte", [](tBankImage& b) { std::fill_n(b.begin() + nameAt, 24, 'N'); }, "",
         [] { EXPECT_EQ(std::string(category(0).wavetables[0].name), std::string(23, 'N')); }},
        {"key-follow byte 2", [](tBankImage& b) { b[flagAt] = 2; }, "",
         [] { EXPECT_TRUE(category(0).wavetables[0].keyFollow); }},
        {"key-follow byte 0", [](tBankImage& b) { b[flagAt] = 0; }, "",
         [] { EXPECT_FALSE(category(0).wavetables[0].keyFollow); }},
        {"region bank 999", [](tBankImage& b) { poke<int16_t>(b, bankAt, 999); }, "", silentRegion(0, 60)},
        {"region bank -5", [](tBankImage& b) { poke<int16_t>(b, bankAt, -5); }, "", silentRegion(0, 60)},
        {"region sample 7", [](tBankImage& b) { poke<int16_t>(b, sampleAt, 7); }, "", silentRegion(7, 60)},
        {"region root key 200", [](tBankImage& b) { poke<int16_t>(b, rootAt, 200); }, "",
         silentRegion(0, 200)},
        {"another kind", [](tBankImage& b) { b[20] = 'S'; }, "Wavetables file ID is not correct.",
         wavetables(0)},
        {"version 0", [](tBankImage& b) { poke<uint32_t>(b, 40, 0); },
         "Wavetables file version is not supported.", wavetables(0)},
    };
    // Each row starts from a fresh, correct image of one melody category and changes one field.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clear();
        tBankImage image = wavetableBankImage(kWavetableMelody, fixtureWaves());
        row.mutate(image);
        put("000 Test.wvt", image);
        // The load succeeds exactly when the row expects no box.
        EXPECT_EQ(loadWavetableBanks(appFolder()), row.box.empty());
        expectBox(row.box, "000 Test.wvt");
        // Even a failed file leaves its category in the list, with the wavetables its row expects.
        ASSERT_EQ(wavetableList.numCategories, 1);
        row.check();
    }
}

// Both wavetables have a bad bank in one region and a missing sample in the other; each gets one
// warning with the count 2, named by its position 000 or 001.
TEST_F(WavetableBanks, SilentRegionsAreReportedOncePerWavetable) {
    std::vector<tWavetableData> waves = fixtureWaves();
    waves[0].regions[0].bank = 3;
    waves[0].regions[1].sample = 9;
    waves.push_back(waves[0]);
    put("000 Test.wvt", wavetableBankImage(kWavetableMelody, waves));
    ASSERT_TRUE(loadWavetableBanks(appFolder()));
    EXPECT_EQ(logged("(warning) Kestrova:Ondrix: [000 Test] (000 Lead) 2 key region(s) without a sample"), 1);
    EXPECT_EQ(logged("(warning) Kestrova:Ondrix: [000 Test] (001 Lead) 2 key region(s) without a sample"), 1);
}

TEST_F(WavetableBanks, FileCutAtEveryRecordBoundary) {
    const struct {
        size_t size;
        bool loads;
        int wavetablesKept;
    } cuts[] = {{0, false, 0},  {44, false, 0}, {48, false, 0},        {52, false, 0},
                {79, false, 0}, {87, false, 0}, {fixtureSize, true, 1}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.size);
        clear();
        tBankImage image = wavetableBankImage(kWavetableMelody, fixtureWaves());
        image.resize(cut.size);
        put("000 Test.wvt", image);
        EXPECT_EQ(loadWavetableBanks(appFolder()), cut.loads);
        // Every short file fails with a single box.
        EXPECT_EQ(boxes().size(), cut.loads ? 0u : 1u);
        // The category stays listed even when its file is cut before the count.
        ASSERT_EQ(wavetableList.numCategories, 1);
        EXPECT_EQ(category(0).numWvTbls, cut.wavetablesKept);
    }
}

} // namespace
