// One input is a host chunk: restored into the instance made once per process, then saved again.
// An accepted chunk leaves a program with every field in range; a refused one leaves the saved
// chunk byte for byte as it was.
#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> savedChunk(fuzz::tInstance& instance) {
    void* data = nullptr;
    const intptr_t size = instance.dispatch(effGetChunk, 1, 0, &data);
    fuzz::check(size == static_cast<intptr_t>(tProgram::size) && data != nullptr,
                "a saved chunk is one record");
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {bytes, bytes + size};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::allBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::tInstance& instance = fuzz::keeper();
    const std::vector<uint8_t> before = savedChunk(instance);
    // The host says whether it stores a preset or a bank; the record is the same for both.
    const int32_t isPreset = size % 2;
    const intptr_t result =
        instance.dispatch(effSetChunk, isPreset, static_cast<intptr_t>(size), const_cast<uint8_t*>(data));
    const std::vector<uint8_t> after = savedChunk(instance);
    fuzz::noteVerdict(result == 1);
    if (result == 1) {
        fuzz::checkProgram(*instance.engine().getCurProgram());
    } else {
        fuzz::check(result == 0, "a refused chunk answers 0");
        fuzz::check(after == before, "a refused chunk leaves the saved chunk as it was");
    }
    return 0;
}
