// The sound set the build generates, as the instrument loads it.
#include "tests/instrument/files/bankFixture.h"

namespace {

using DefaultSoundSet = BankFixture;

TEST_F(DefaultSoundSet, LoadsWithItsTotalsAndEveryRegionPlays) {
    const kavoStr generated = (std::string(ONDRIX_SOUNDSET_DIR) + "/").c_str();
    ASSERT_TRUE(loadSampleBanks(generated));
    ASSERT_TRUE(loadWavetableBanks(generated));
    EXPECT_EQ(logged("- Kestrova:Ondrix: Total 10 Samples (Loop 5, 1shot 5)\n"), 1);
    EXPECT_EQ(logged("- Kestrova:Ondrix: Total 10 Wavetables (Melody 5, Drum 5)\n"), 1);
    EXPECT_EQ(logged("(warning)"), 0);
    EXPECT_TRUE(boxes().empty());

    ASSERT_EQ(wavetableList.numCategories, 2);
    for (int c = 0; c < 2; ++c) {
        const tWavetableCategory& ctg = wavetableList.categories[c];
        for (int w = 0; w < ctg.numWvTbls; ++w) {
            const tSample* sample = regionSample(&ctg.wavetables[w].waves[0]);
            EXPECT_NE(sample, &dummySample) << ctg.name << " " << ctg.wavetables[w].name;
            EXPECT_NE(sample->data, nullptr);
        }
    }
    // The sine plays exactly 440 Hz at its root key.
    const tSampleID& sine = wavetableList.categories[0].wavetables[0].waves[0];
    const tSample* probe = regionSample(&sine);
    EXPECT_EQ(sine.rootKey, 69);
    EXPECT_EQ(probe->rate, 440u * static_cast<uint32_t>(probe->numFrames));
}

} // namespace
