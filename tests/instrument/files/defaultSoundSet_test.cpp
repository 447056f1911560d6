// The fixture sound set as the build writes it, loaded by the instrument.
#include "tests/instrument/files/bankFixture.h"

namespace {

using DefaultSoundSet = BankFixture;

TEST_F(DefaultSoundSet, LoadsWithItsTotalsAndEveryRegionPlays) {
    // The loaders are given the folder with a trailing slash.
    const kavoStr generated = (std::string(ONDRIX_FIXTURE_SOUNDSET_DIR) + "/").c_str();
    ASSERT_TRUE(loadSampleBanks(generated));
    ASSERT_TRUE(loadWavetableBanks(generated));
    // Exactly one total line per loader, with the counts split by kind.
    EXPECT_EQ(logged("- Kestrova:Ondrix: Total 10 Samples (Loop 5, 1shot 5)\n"), 1);
    EXPECT_EQ(logged("- Kestrova:Ondrix: Total 10 Wavetables (Melody 5, Drum 5)\n"), 1);
    EXPECT_EQ(logged("(warning)"), 0);
    // No message box may be raised during a clean load.
    EXPECT_TRUE(boxes().empty());

    ASSERT_EQ(wavetableList.numCategories, 2);
    for (int c = 0; c < 2; ++c) {
        const tWavetableCategory& ctg = wavetableList.categories[c];
        for (int w = 0; w < ctg.numWvTbls; ++w) {
            // The first region of every wavetable in both categories must resolve to a loaded
            // sample, not to dummySample.
            const tSample* sample = regionSample(&ctg.wavetables[w].waves[0]);
            EXPECT_NE(sample, &dummySample) << ctg.name << " " << ctg.wavetables[w].name;
            EXPECT_NE(sample->data, nullptr);
        }
    }
    // The sine plays exactly 440 Hz at its root key.
    const tSampleID& sine = wavetableList.categories[0].wavetables[0].waves[0];
    const tSample* probe = regionSample(&sine);
    EXPECT_EQ(sine.rootKey, 69);
    // The rate is 440 times the frame count, so the frames play through 440 times a second: 100
    // frames would need a rate of 44000.
    EXPECT_EQ(probe->rate, 440u * static_cast<uint32_t>(probe->numFrames));
}

TEST_F(DefaultSoundSet, PatchBanksHoldTheMelodySinglesTheStandardKitAndTheStartCombination) {
    const kavoStr generated = (std::string(ONDRIX_FIXTURE_SOUNDSET_DIR) + "/").c_str();
    ASSERT_TRUE(loadPatchBanks(generated));
    EXPECT_EQ(logged("- Kestrova:Ondrix: Total 7 Patches (Combi 1, Single 6)\n"), 1);
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(patchList.numCategories, 3);
    EXPECT_EQ(seqnPatch[0], 0);
    EXPECT_EQ(seqnPatch[1], 1);
    // seqnPatch maps a category number to its index in patchList: 0 to 0, 1 to 1 and 50 to 2.
    EXPECT_EQ(seqnPatch[50], 2);

    // Values of a patch channel are for the locals from 17 on.
    const auto local = [](const tPatchChan& chan, int index) { return chan.values[index - 17]; };
    const tPatchCategory& melody = patchList.categories[0];
    const char* const names[] = {"Sine", "Saw", "Square", "Triangle", "Noise"};
    ASSERT_EQ(melody.numPatches, 5);
    for (int p = 0; p < 5; ++p) {
        const tPatch& patch = melody.patches[p];
        EXPECT_STREQ(patch.name, names[p]);
        ASSERT_EQ(patch.numChs, 1);
        EXPECT_EQ(patch.chans[0].numValues, 727);
        EXPECT_EQ(local(patch.chans[0], 17), 0.0f); // melody
        EXPECT_EQ(local(patch.chans[0], 18), 1.0f); // on
        // Local 712 holds (p+1)/16384: Sine gets 1/16384 and Noise 5/16384.
        EXPECT_EQ(local(patch.chans[0], 712), (p + 1) / 16384.0f);
        EXPECT_EQ(local(patch.chans[0], 713), 0.0f);
        ASSERT_EQ(patch.numVals, 9);
        EXPECT_EQ(patch.vals[8], 0.0f); // follows the host's tempo
    }

    const tPatchCategory& kits = patchList.categories[1];
    ASSERT_EQ(kits.numPatches, 1);
    const tPatch& kit = kits.patches[0];
    EXPECT_STREQ(kit.name, "Standard Kit");
    ASSERT_EQ(kit.numChs, 1);
    EXPECT_EQ(kit.chans[0].numValues, 1789);
    EXPECT_EQ(local(kit.chans[0], 17), 1.0f);
    EXPECT_EQ(local(kit.chans[0], 18), 1.0f);
    const struct {
        int local, wave;
    } slots[] = {{902, 129}, {936, 130}, {953, 133}, {1004, 131}, {1072, 132}, {919, 0}};
    for (const auto& slot : slots)
        EXPECT_EQ(local(kit.chans[0], slot.local), slot.wave / 16384.0f) << slot.local;

    const tPatch& start = patchList.categories[2].patches[0];
    ASSERT_EQ(start.numChs, 10);
    EXPECT_EQ(start.colour, 2);
    // Channel 0 of the combination has 2/16384 at local 712, the same value as the melody patch
    // Saw.
    EXPECT_EQ(local(start.chans[0], 712), 2 / 16384.0f);
    EXPECT_EQ(local(start.chans[0], 18), 1.0f);
    // Channels 1 to 8 hold the melody-sized value set with local 18 at 0.
    for (int k = 1; k < 9; ++k) {
        EXPECT_EQ(start.chans[k].numValues, 727) << k;
        EXPECT_EQ(local(start.chans[k], 18), 0.0f) << k;
    }
    // Channel 10 of the combination must equal the Standard Kit's channel in all 1789 values.
    EXPECT_EQ(std::vector<float>(start.chans[9].values, start.chans[9].values + 1789),
              std::vector<float>(kit.chans[0].values, kit.chans[0].values + 1789));
}

} // namespace
