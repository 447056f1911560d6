// One input is the settings file "Ondrix.con" of the user folder, read over a record that differs
// from the defaults in every field a file can reach. A refused file leaves that record as it was.
#include "fuzz/support/fuzzProcess.h"
#include "instrument/Ondrix.h"
#include "instrument/files/config.h"
#include "instrument/syncConfig.h"

#include <cstring>

namespace {

// Every field off its default, so that a refused file which still wrote a field shows.
tConfig markedRecord() {
    tConfig record;
    std::memset(static_cast<void*>(&record), 0x5A, sizeof record);
    std::strcpy(record.skinName, "Marked");
    return record;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ondrix& engine = fuzz::keeper().engine();
    const tConfig marked = markedRecord();
    {
        kavoSyncScope hold(syncConfig);
        config = marked;
    }
    fuzz::writeFile(fuzz::userFolder() + configFileName, data, size);
    const int result = engine.loadConfig();

    tConfig after;
    engine.getConfigValue(&after);
    fuzz::noteVerdict(result == 0);
    if (result == 0) {
        tConfig forced = after;
        forceConfig(forced);
        fuzz::check(std::memcmp(&forced, &after, sizeof after) == 0,
                    "a read record has every field in range");
    } else {
        fuzz::check(std::memcmp(&marked, &after, sizeof after) == 0,
                    "a refused settings file leaves the record at its previous values");
    }
    return 0;
}
