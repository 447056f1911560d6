// Sample banks: loading, guard elements, hostile files, lookup and the on-demand loader.
#include "tests/instrument/files/bankFixture.h"

#include <functional>

namespace {

namespace fs = std::filesystem;

// A looped sample of four frames (loop start 2) and a one-shot of one frame.
std::vector<tSampleData> fixtureSamples() {
    // Each entry is a rate, a loop start and the frames. In the image, every sample is a record of
    // rate, loop start and byte size, four bytes each, followed by its frames, and the offsets
    // below follow from that layout.
    return {{44100, 2, {100, -200, 300, -400}}, {22050, 0, {7}}};
}
// Offsets in the fixture's image.
constexpr size_t countAt = 44, aRateAt = 48, aLoopAt = 52, aSizeAt = 56, bRateAt = 68, bLoopAt = 72,
                 bSizeAt = 76;
// The header takes 44 bytes and the count 4. The looped record takes 12 bytes plus 8 of frames,
// the one-shot 12 plus 2: 44 + 4 + 20 + 14 = 82.
constexpr size_t fixtureSize = 82;

// Copies a loaded sample's buffer with its guard elements: one before the frames and two after
// them, hence numFrames + 3. For the looped fixture that is 4 + 3 = 7 values.
std::vector<int16_t> dataOf(const tSample& sample) {
    // A freed or never-loaded sample has no buffer, so the result is empty instead of a read
    // through null.
    if (!sample.data) return {};
    return {sample.data, sample.data + sample.numFrames + 3};
}

// Bank 0 of the global list, valid only while a bank is listed. A refused file still leaves its
// bank in the list, as the cut test checks.
const tSampleBank& firstBank() {
    return sampleList.banks[0];
}

using SampleBanks = BankFixture;

// Loads the same image once in the machine's byte order and once reversed. Both must give
// identical samples, and only the reversed one logs the endian notice.
TEST_F(SampleBanks, RoundTripInBothByteOrdersWithGuardElements) {
    for (const tByteOrder order : {tByteOrder::machine, tByteOrder::reversed}) {
        clear();
        put("000 Test.smp", sampleBankImage(fixtureSamples(), order));
        ASSERT_TRUE(loadSampleBanks(appFolder()));
        ASSERT_EQ(sampleList.numBanks, 1);
        const tSampleBank& bank = firstBank();
        EXPECT_EQ(bank.number, 0);
        EXPECT_STREQ(bank.name, "Test");
        ASSERT_EQ(bank.numSamples, 2);

        const tSample& looped = bank.samples[0];
        EXPECT_EQ(looped.rate, 44100u);
        EXPECT_EQ(looped.loopStart, 2);
        EXPECT_EQ(looped.numFrames, 4);
        EXPECT_EQ(looped.rootKey, 0);
        // Leading copy of the first frame, the frames, then the elements at L and L + 1.
        EXPECT_EQ(dataOf(looped), (std::vector<int16_t>{100, 100, -200, 300, -400, -200, 300}));

        // For the one-shot, the trailing pair follows the same rule with loop start 0: elements 0
        // and 1, the leading copy and the single frame. So all four values are 7.
        const tSample& oneShot = bank.samples[1];
        EXPECT_EQ(oneShot.rate, 22050u);
        EXPECT_EQ(oneShot.loopStart, 0);
        EXPECT_EQ(dataOf(oneShot), (std::vector<int16_t>{7, 7, 7, 7}));

        EXPECT_EQ(logged("- Kestrova:Ondrix: Total 2 Samples (Loop 1, 1shot 1)"), 1);
        EXPECT_EQ(logged("Sample endian doesn't matched."), order == tByteOrder::reversed ? 1 : 0);
        EXPECT_TRUE(boxes().empty());
    }
}

TEST_F(SampleBanks, HostileFilesGiveTheirBoxOrAreMadeSafe) {
    const std::string invalid = "Samples file has invalid data.";
    const std::string tooMany = "Too many samples in a bank.";
    // One table row: a change to the fixture image, the box text it must raise, and an optional
    // check on what stayed loaded.
    struct Row {
        std::string name;
        std::function<void(tBankImage&)> mutate;
        std::string box; // empty: loads
        std::function<void()> check;
    };
    // Counts of -1, 1025 and 0x7FFFFFFF are refused as too many. A count of 3 that the file cannot
    // hold keeps no sample. A second byte size past the end keeps the first sample. Rates outside
    // the limits are clamped, not refused.
    const Row rows[] = {
        {"count -1", [](tBankImage& b) { poke<int32_t>(b, countAt, -1); }, tooMany, {}},
        {"count 0", [](tBankImage& b) { poke<int32_t>(b, countAt, 0); }, "",
         [] { EXPECT_EQ(firstBank().numSamples, 0); }},
        {"count 1025", [](tBankImage& b) { poke<int32_t>(b, countAt, 1025); }, tooMany, {}},
        {"count 0x7FFFFFFF", [](tBankImage& b) { poke<int32_t>(b, countAt, 0x7FFFFFFF); }, tooMany, {}},
        {"count beyond the file", [](tBankImage& b) { poke<int32_t>(b, countAt, 3); }, invalid,
         [] { EXPECT_EQ(firstBank().numSamples, 0); }},
        {"odd byte size with its byte",
         [](tBankImage& b) {
             // Nine bytes still give the looped sample 4 whole frames. The inserted byte makes the
             // file really hold those nine, so the second record starts one byte later and must
             // still read as the one-shot.
             poke<uint32_t>(b, aSizeAt, 9);
             b.insert(b.begin() + bRateAt, 0x55);
         },
         "",
         [] {
             EXPECT_EQ(firstBank().samples[0].numFrames, 4);
             EXPECT_EQ(dataOf(firstBank().samples[1]), (std::vector<int16_t>{7, 7, 7, 7}));
         }},
        {"byte size 0xFFFFFFFE", [](tBankImage& b) { poke<uint32_t>(b, aSizeAt, 0xFFFFFFFE); }, invalid,
         [] { EXPECT_EQ(firstBank().numSamples, 0); }},
        {"byte size beyond the file", [](tBankImage& b) { poke<uint32_t>(b, bSizeAt, 4); }, invalid,
         [] { EXPECT_EQ(firstBank().numSamples, 1); }},
        {"loop start n + 1 plays once", [](tBankImage& b) { poke<uint32_t>(b, aLoopAt, 5); }, "",
         [] {
             // Loop start 5 is past the 4 frames, so the sample becomes a one-shot. Its trailing
             // guards are then elements 0 and 1, both 100.
             EXPECT_EQ(firstBank().samples[0].loopStart, 0);
             EXPECT_EQ(dataOf(firstBank().samples[0]),
                       (std::vector<int16_t>{100, 100, -200, 300, -400, 100, 100}));
         }},
        {"loop start 1 on 0 frames plays once",
         [](tBankImage& b) {
             // The one-shot keeps its record but has no frames: byte size 0, and the two frame
             // bytes are cut off, leaving an 80-byte image that ends right after the record.
             poke<uint32_t>(b, bLoopAt, 1);
             poke<uint32_t>(b, bSizeAt, 0);
             b.resize(fixtureSize - 2);
         },
         "",
         [] {
             const tSample& s = firstBank().samples[1];
             EXPECT_EQ(s.loopStart, 0);
             EXPECT_EQ(s.numFrames, 0);
             // With no frames, every guard element is 0.
             EXPECT_EQ(dataOf(s), (std::vector<int16_t>{0, 0, 0}));
         }},
        {"rate 0 is limited", [](tBankImage& b) { poke<uint32_t>(b, aRateAt, 0); }, "",
         [] { EXPECT_EQ(firstBank().samples[0].rate, minSampleRate); }},
        {"rate 0xFFFFFFFF is limited", [](tBankImage& b) { poke<uint32_t>(b, bRateAt, 0xFFFFFFFF); }, "",
         [] { EXPECT_EQ(firstBank().samples[1].rate, maxSampleRate); }},
        {"another kind", [](tBankImage& b) { b[20] = 'W'; }, "Samples file ID is not correct.", {}},
        {"version 2",
         [](tBankImage& b) { poke<uint32_t>(b, 40, 2); },
         "Samples file version is not supported.",
         {}},
    };
    // Each row starts over with clear() and a fresh fixture image, so the rows do not affect one
    // another.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clear();
        tBankImage image = sampleBankImage(fixtureSamples());
        row.mutate(image);
        put("000 Test.smp", image);
        // A load succeeds exactly when the row expects no box. expectBox then checks that box, or
        // none, for the bank file.
        EXPECT_EQ(loadSampleBanks(appFolder()), row.box.empty());
        expectBox(row.box, "000 Test.smp");
        if (row.check) row.check();
    }
}

// Two repairs in one file each get their own warning line. The total counts sample 0 as a one-shot
// once its loop start was dropped, and 1000 Hz is where a rate of 0 lands.
TEST_F(SampleBanks, RepairsAreLoggedAsWarnings) {
    tBankImage image = sampleBankImage(fixtureSamples());
    poke<uint32_t>(image, aLoopAt, 5);
    poke<uint32_t>(image, bRateAt, 0);
    put("000 Test.smp", image);
    ASSERT_TRUE(loadSampleBanks(appFolder()));
    EXPECT_EQ(logged("(warning) Kestrova:Ondrix: [000 Test] sample 0: loop start 5"), 1);
    EXPECT_EQ(logged("(warning) Kestrova:Ondrix: [000 Test] sample 1: rate 0 Hz limited to 1000 Hz"), 1);
    EXPECT_EQ(logged("Total 2 Samples (Loop 0, 1shot 2)"), 1);
}

// Each cut ends the file at a field or record boundary: 0 and 39 inside the header, 44 before the
// count, 48 and 68 before a record, 60 and 80 before a record's frames. Every cut short of 82
// raises one box, yet the bank stays listed with the samples shown: none up to 68, one at 80.
TEST_F(SampleBanks, FileCutAtEveryRecordBoundary) {
    const struct {
        size_t size;
        bool loads;
        int samplesKept;
    } cuts[] = {{0, false, 0},  {39, false, 0}, {44, false, 0}, {48, false, 0},
                {60, false, 0}, {68, false, 0}, {80, false, 1}, {fixtureSize, true, 2}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.size);
        clear();
        tBankImage image = sampleBankImage(fixtureSamples());
        image.resize(cut.size);
        put("000 Test.smp", image);
        EXPECT_EQ(loadSampleBanks(appFolder()), cut.loads);
        EXPECT_EQ(boxes().size(), cut.loads ? 0u : 1u);
        ASSERT_EQ(sampleList.numBanks, 1);
        EXPECT_EQ(firstBank().numSamples, cut.samplesKept);
    }
}

// seqnSample maps a bank number to its index in sampleList.banks, with -1 for a number without a
// bank, and regionSample falls back to dummySample. The first pass runs on an empty list, the
// second after only bank 5 was loaded.
TEST_F(SampleBanks, NumbersWithoutAFileFindNothing) {
    // Nothing loaded yet, then a bank numbered 5 only.
    for (int pass = 0; pass < 2; ++pass) {
        for (const int16_t number : {0, 4, 6, 999}) {
            EXPECT_EQ(seqnSample[number], -1) << number;
            const tSampleID region{number, 0, 60, 127};
            EXPECT_EQ(regionSample(&region), &dummySample) << number;
        }
        put("005 Five.smp", sampleBankImage(fixtureSamples()));
        ASSERT_TRUE(loadSampleBanks(appFolder()));
    }
    EXPECT_EQ(seqnSample[5], 0);
    // Sample 2 is past the two samples and -1 is below them. Those two, and silentBank, fall back
    // to dummySample like a null region.
    const tSampleID regions[] = {
        {5, 1, 60, 127}, {5, 2, 60, 127}, {5, -1, 60, 127}, {silentBank, 0, 60, 127}};
    EXPECT_EQ(regionSample(&regions[0]), &sampleList.banks[0].samples[1]);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(regionSample(&regions[i]), &dummySample) << i;
    EXPECT_EQ(regionSample(nullptr), &dummySample);
}

// freeSampleBanks(false) drops only the frame data and keeps banks and counts for the on-demand
// loader. freeSampleBanks(true) also drops the banks and the number map.
TEST_F(SampleBanks, FreeingTheDataLeavesSilentOneShotsAndTheBanks) {
    put("000 Test.smp", sampleBankImage(fixtureSamples()));
    ASSERT_TRUE(loadSampleBanks(appFolder()));
    freeSampleBanks(false);
    ASSERT_EQ(sampleList.numBanks, 1);
    ASSERT_EQ(firstBank().numSamples, 2);
    for (int i = 0; i < 2; ++i) {
        const tSample& s = firstBank().samples[i];
        EXPECT_EQ(s.data, nullptr);
        EXPECT_EQ(s.numFrames, 0);
        EXPECT_EQ(s.loopStart, 0); // a looped sample of no frames would spin the oscillator's wrap
    }
    freeSampleBanks(true);
    EXPECT_EQ(sampleList.numBanks, 0);
    EXPECT_EQ(seqnSample[0], -1);
}

// Installs an open hook that counts how often the loader opens a bank file, so tests can prove a
// request was served without one.
class OnDemand : public BankFixture {
protected:
    void SetUp() override {
        BankFixture::SetUp();
        sampleFileOpenSeam = [this](const kavoStr&) { ++opens; };
    }
    // The hook captures this fixture, so it must be cleared before the fixture goes away.
    // Otherwise a later open would call into a destroyed object.
    void TearDown() override {
        sampleFileOpenSeam = nullptr;
        BankFixture::TearDown();
    }
    int opens = 0;
};

TEST_F(OnDemand, DataPresentOpensNoFile) {
    put("000 Test.smp", sampleBankImage(fixtureSamples()));
    ASSERT_TRUE(loadSampleBanks(appFolder()));
    const tSampleID region{0, 1, 60, 127};
    // The sample's data is still loaded, so the request succeeds without opening the file.
    EXPECT_TRUE(loadSampleData(appFolder(), &region));
    EXPECT_EQ(opens, 0);
}

// After a free, each sample read back on demand must equal what the startup load built, guard
// elements included, in either byte order.
TEST_F(OnDemand, ReloadAfterFreeRestoresIdenticalData) {
    for (const tByteOrder order : {tByteOrder::machine, tByteOrder::reversed}) {
        put("000 Test.smp", sampleBankImage(fixtureSamples(), order));
        ASSERT_TRUE(loadSampleBanks(appFolder()));
        const std::vector<int16_t> before[] = {dataOf(firstBank().samples[0]),
                                               dataOf(firstBank().samples[1])};
        freeSampleBanks(false);
        // Later sample first: the earlier one lies behind the file's position then.
        const tSampleID second{0, 1, 60, 127}, first{0, 0, 60, 127};
        EXPECT_TRUE(loadSampleData(appFolder(), &second));
        EXPECT_TRUE(loadSampleData(appFolder(), &first));
        EXPECT_EQ(dataOf(firstBank().samples[0]), before[0]);
        EXPECT_EQ(dataOf(firstBank().samples[1]), before[1]);
        // The free set loop start to 0; the reload takes 2 back from the file.
        EXPECT_EQ(firstBank().samples[0].loopStart, 2);
        EXPECT_TRUE(boxes().empty());
    }
}

// Unloaded bank numbers, sample indices past either end and a null region all fail without opening
// any file.
TEST_F(OnDemand, RequestsOutsideTheBanksReadNothing) {
    put("000 Test.smp", sampleBankImage(fixtureSamples()));
    ASSERT_TRUE(loadSampleBanks(appFolder()));
    freeSampleBanks(false);
    const tSampleID regions[] = {
        {1, 0, 60, 127}, {0, 2, 60, 127}, {0, -1, 60, 127}, {-1, 0, 60, 127}, {1000, 0, 60, 127}};
    for (const tSampleID& region : regions)
        EXPECT_FALSE(loadSampleData(appFolder(), &region));
    EXPECT_FALSE(loadSampleData(appFolder(), nullptr));
    EXPECT_EQ(opens, 0);
}

TEST_F(OnDemand, AfterAFailedOpenNothingIsReadUntilTheFileOpensAgain) {
    const tBankImage image = sampleBankImage(fixtureSamples());
    put("000 Test.smp", image);
    ASSERT_TRUE(loadSampleBanks(appFolder()));
    const std::vector<int16_t> before = dataOf(firstBank().samples[1]);
    freeSampleBanks(false);

    const tSampleID first{0, 0, 60, 127}, second{0, 1, 60, 127};
    // The file is open for the first sample, then goes away.
    ASSERT_TRUE(loadSampleData(appFolder(), &first));
    // The first request left the file open. With the file renamed away, any request that needs a
    // fresh open cannot find it.
    fs::rename(folder + "000 Test.smp", folder + "elsewhere");
    freeSampleBanks(false);
    // A fresh open is needed for an earlier offset; it fails, and so does every later request.
    EXPECT_FALSE(loadSampleData(appFolder(), &first));
    EXPECT_FALSE(loadSampleData(appFolder(), &second));
    EXPECT_EQ(firstBank().samples[0].data, nullptr);
    EXPECT_EQ(firstBank().samples[1].data, nullptr);
    // One open-error box is raised for each failed request.
    EXPECT_EQ(boxes(), (std::vector<std::string>(2, box("Samples file open error.", "000 Test.smp"))));

    fs::rename(folder + "elsewhere", folder + "000 Test.smp");
    // Once the file is back under its name, the next request opens it again and reads the same
    // frames as the startup load.
    EXPECT_TRUE(loadSampleData(appFolder(), &second));
    EXPECT_EQ(dataOf(firstBank().samples[1]), before);
}

// Each file is rewritten after startup and the free, so the on-demand reader meets contents unlike
// those the bank was built from. A one-shot whose only frame is gone still loads, as four zero
// elements. A changed ID or version is refused with a box and an error line.
TEST_F(OnDemand, ABankFileChangedSinceStartUpIsRefusedOrReadAsFarAsItGoes) {
    const tSampleID second{0, 1, 60, 127};
    const struct {
        std::string name;
        std::function<void(tBankImage&)> change;
        bool loads;
        std::vector<int16_t> data;
        std::string box, line;
    } rows[] = {
        {"the last frame gone", [](tBankImage& b) { b.resize(fixtureSize - 2); }, true, {0, 0, 0, 0}, "", ""},
        {"another kind",
         [](tBankImage& b) { b[20] = 'W'; },
         false,
         {},
         "Samples file ID is not correct.",
         "[ERROR] Kestrova:Ondrix: [000 Test] samples file ID is not corret."},
        {"version 2",
         [](tBankImage& b) { poke<uint32_t>(b, 40, 2); },
         false,
         {},
         "Samples file version is not supported.",
         "[ERROR] Kestrova:Ondrix: [000 Test] samples file version is not supported."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clear();
        tBankImage image = sampleBankImage(fixtureSamples());
        put("000 Test.smp", image);
        ASSERT_TRUE(loadSampleBanks(appFolder()));
        freeSampleBanks(false);
        row.change(image);
        put("000 Test.smp", image);
        EXPECT_EQ(loadSampleData(appFolder(), &second), row.loads);
        EXPECT_EQ(dataOf(firstBank().samples[1]), row.data);
        expectBox(row.box, "000 Test.smp");
        // Rows without an expected log line skip this check.
        EXPECT_TRUE(row.line.empty() || logged(row.line) == 1) << row.line;
    }
}

} // namespace
