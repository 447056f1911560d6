// One input is the only patch bank ".pth" of the application folder: loaded, each of its patches
// loaded into channel 1 of the instance as it was after opening, and the list freed.
#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"
#include "instrument/files/patchList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::sampleBanks | fuzz::wavetableBanks).keepAsFresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(fuzz::appFolder() + "000 Fuzz.pth", data, size);
    fuzz::tInstance& instance = fuzz::keeper();
    instance.backToFresh();
    Ondrix& engine = instance.engine();

    fuzz::noteVerdict(engine.loadPatches());
    fuzz::checkPatchColours();

    for (int c = 0; c < patchList.numCategories; ++c) {
        for (int p = 0; p < patchList.categories[c].numPatches; ++p) {
            engine.loadPatch(0, c, p);
            fuzz::checkProgram(*engine.getCurProgram());
        }
    }
    engine.freePatches();
    fuzz::check(patchList.numCategories == 0, "freed banks leave the list empty");
    return 0;
}
