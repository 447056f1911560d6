// One input is the controller map "Ondrix.atm" of the user folder: loaded as at start-up and
// imported as the editor does. Every code it leaves is a source code; a refused file leaves both
// maps as they were.
#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"
#include "instrument/files/automationMap.h"
#include "instrument/syncConfig.h"

#include <cstring>

namespace {

tAutomationMaps current() {
    tAutomationMaps maps;
    kavoSyncScope hold(syncConfig);
    copyAutomationMaps(maps);
    return maps;
}

bool same(const tAutomationMaps& a, const tAutomationMaps& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads the file one way and checks what the reader left.
int readOnce(int result, const tAutomationMaps& before) {
    if (result == 0)
        fuzz::checkAutomationMaps();
    else
        fuzz::check(same(before, current()), "a refused controller map leaves both maps as they were");
    return result;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks).keepAsFresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::tInstance& instance = fuzz::keeper();
    instance.backToFresh();
    Ondrix& engine = instance.engine();
    const kavoStr path = (fuzz::userFolder() + automationFileName).c_str();
    fuzz::writeFile(path.c(), data, size);

    const tAutomationMaps factory = current();
    const int loaded = readOnce(engine.loadAutomation(), factory);
    instance.backToFresh();
    const int imported = readOnce(engine.importAutomationATM(path), factory);
    fuzz::check(loaded == imported, "loading and importing the same file give the same result");
    fuzz::noteVerdict(loaded == 0);
    return 0;
}
