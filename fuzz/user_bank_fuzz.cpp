// One input is the only user bank ".usr" of the user folder, read after the factory categories
// were freed. A damaged bank goes through the recovery path: moved aside to a backup, replaced by
// an empty bank that is written anew. Afterwards the list is freed and the folder emptied.
#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"
#include "instrument/files/patchList.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The recovery path leaves the damaged file's backup in the folder.
bool backupMade() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzz::userFolder(), error))
        if (entry.path().extension() == ".bak") return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    // The start-up wrote four empty banks of its own.
    fuzz::emptyFolder(fuzz::userFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ondrix& engine = fuzz::keeper().engine();
    engine.freePatches();
    fuzz::writeFile(fuzz::userFolder() + "120 Fuzz.usr", data, size);

    engine.loadUser();
    fuzz::noteVerdict(!backupMade());
    fuzz::checkPatchList();
    fuzz::checkPatchColours();

    engine.freePatches();
    fuzz::check(patchList.numCategories == 0, "freed banks leave the list empty");
    fuzz::emptyFolder(fuzz::userFolder());
    return 0;
}
