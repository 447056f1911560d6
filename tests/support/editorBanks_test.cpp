// The editor tests' banks as the first instance loads them for the process.
#include "instrument/files/patchList.h"
#include "instrument/files/userBanks.h"
#include "instrument/files/wavetableList.h"
#include "tests/support/editorBanks.h"
#include "tests/support/engineFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the banks, builds one instance, and checks its lists. A negative position from
// seqnWavetable or seqnPatch means the category number was not loaded.
TEST(EditorBanks, TheFirstInstanceLoadsEveryCategory) {
    tTempFolder temp;
    std::string failed;
    ASSERT_EQ(writeEditorBanks(temp, &failed), 0) << failed;
    tEngineInstance instance;
    ASSERT_TRUE(instance.built()) << instance.error();

    const struct {
        int number;
        uint32_t kind;
        int count;
    } waves[] = {{0, 0, 5},
                 {1, 1, 5},
                 {editorBanks::moreWaves, 0, editorBanks::numMoreWaves},
                 {editorBanks::noWaves, 0, 0}};
    // Exactly four wavetable categories: the default set's two and the two written here.
    ASSERT_EQ(wavetableList.numCategories, 4);
    for (const auto& w : waves) {
        SCOPED_TRACE(w.number);
        const int position = seqnWavetable[w.number];
        ASSERT_GE(position, 0);
        const tWavetableCategory& ctg = wavetableList.categories[position];
        EXPECT_EQ(ctg.kind, w.kind);
        EXPECT_EQ(ctg.numWvTbls, w.count);
    }
    // Index 2 is the last of moreWaves' three wavetables.
    EXPECT_STREQ(wavetableList.categories[seqnWavetable[editorBanks::moreWaves]].wavetables[2].name,
                 "Sine Triangle");

    // A null last name skips the name check, which keeps the empty category from reading
    // patches[-1].
    const struct {
        int number;
        int count;
        const char* last;
    } patches[] = {{0, 5, "Noise"},
                   {1, 1, "Standard Kit"},
                   {editorBanks::noPatches, 0, nullptr},
                   {editorBanks::fortyPatches, editorBanks::numFortyPatches, "Forty 40"},
                   {50, 1, "Start"},
                   {editorBanks::tenUserPatches, editorBanks::numTenUserPatches, "Ten 10"}};
    for (const auto& p : patches) {
        SCOPED_TRACE(p.number);
        const int position = seqnPatch[p.number];
        ASSERT_GE(position, 0);
        const tPatchCategory& ctg = patchList.categories[position];
        ASSERT_EQ(ctg.numPatches, p.count);
        if (p.last) {
            EXPECT_STREQ(ctg.patches[p.count - 1].name, p.last);
        }
    }
    // The user bank comes first among the user categories, which the instance filled up to four.
    EXPECT_EQ(patchList.firstUser, 5);
    EXPECT_EQ(patchList.categories[patchList.firstUser].number, editorBanks::tenUserPatches);
    // User categories number exactly minUserBanks after the instance adds empty ones.
    EXPECT_EQ(patchList.numCategories - patchList.firstUser, minUserBanks);
}

} // namespace
