// One input is the patch colour file "Ondrix.plc" of the user folder, applied over a fixed list of
// categories: the factory banks of the default sound set and the four empty user banks a first
// start writes. Every colour it leaves is one of the nine.
#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"
#include "instrument/files/patchColor.h"
#include "instrument/files/patchList.h"

#include <vector>

namespace {

// The colours of the fixed list before any file touched them, so that each input starts from them.
struct tColours {
    std::vector<int16_t> categories;
    std::vector<uint8_t> fromFile;
    std::vector<std::vector<uint16_t>> patches;

    void keep() {
        for (int c = 0; c < patchList.numCategories; ++c) {
            const tPatchCategory& category = patchList.categories[c];
            categories.push_back(category.colour);
            fromFile.push_back(category.colorFile);
            patches.emplace_back();
            for (int p = 0; p < category.numPatches; ++p)
                patches.back().push_back(category.patches[p].colour);
        }
    }
    void restore() const {
        fuzz::check(patchList.numCategories == static_cast<int>(categories.size()),
                    "the category list is fixed");
        for (int c = 0; c < patchList.numCategories; ++c) {
            tPatchCategory& category = patchList.categories[c];
            category.colour = categories[c];
            category.colorFile = fromFile[c];
            for (int p = 0; p < category.numPatches; ++p)
                category.patches[p].colour = patches[c][p];
        }
    }
};

tColours original;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::allBanks);
    original.keep();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    original.restore();
    fuzz::writeFile(fuzz::userFolder() + patchColorFileName, data, size);
    fuzz::noteVerdict(fuzz::keeper().engine().loadPatchColor());
    fuzz::checkPatchColours();
    return 0;
}
