// One input is a lane file ".lan", loaded into lane 3 of channel 1 as the sequencer page loads it:
// the lane's 130 values through the engine's value gate; one block rendered.
#include "editor/files/patternFiles.h"
#include "fuzz/support/seqFileInput.h"

namespace {

constexpr int lane = 2;
tLaneValues values;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::allBanks).keepAsFresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int first = prm::chanIndex(fuzz::fileChannel, laneFirstLocal(lane));
    fuzz::runSeqFileInput(
        data, size, "input.lan", laneFileSize,
        [](const kavoStr& path) { return readSeqValues(path, values); },
        [](Ondrix& engine) { applyLane(engine, fuzz::fileChannel, lane, values); },
        [](int index) { return index >= first && index < first + static_cast<int>(laneValueCount); });
    return 0;
}
