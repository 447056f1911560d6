// One input is a pattern file ".ptn", loaded into channel 1 as the sequencer page loads it: the
// 661 sequencer values through the engine's value gate, then "Seq.Part" 0; one block rendered.
#include "editor/files/patternFiles.h"
#include "fuzz/support/seqFileInput.h"

namespace {

tPatternValues values;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::allBanks).keepAsFresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr int first = prm::chanIndex(fuzz::fileChannel, patternFirstLocal);
    fuzz::runSeqFileInput(
        data, size, "input.ptn", patternFileSize,
        [](const kavoStr& path) { return readSeqValues(path, values); },
        [](Ondrix& engine) { applyPattern(engine, fuzz::fileChannel, values); },
        [](int index) { return index >= first && index < first + static_cast<int>(patternValueCount); });
    return 0;
}
