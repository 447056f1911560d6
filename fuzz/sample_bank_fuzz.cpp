// One input is the only sample bank ".smp" of the application folder: loaded with its data, its
// data freed, every sample's data read again on demand from the file, and everything freed.
#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"
#include "instrument/files/sampleList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::noBanks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ondrix& engine = fuzz::keeper().engine();
    fuzz::writeFile(fuzz::appFolder() + "000 Fuzz.smp", data, size);

    fuzz::noteVerdict(engine.loadSamples());
    fuzz::checkSamples();

    engine.freeSamples(false);
    fuzz::checkSamples();
    for (int b = 0; b < sampleList.numBanks; ++b) {
        const tSampleBank& bank = sampleList.banks[b];
        for (int s = 0; s < bank.numSamples; ++s) {
            tSampleID region = {static_cast<int16_t>(bank.number), static_cast<int16_t>(s), 60, 127};
            engine.load1Sample(&region);
        }
    }
    fuzz::checkSamples();
    engine.freeSamples(true);
    fuzz::check(sampleList.numBanks == 0 && sampleList.banks == nullptr, "freed banks leave the list empty");
    return 0;
}
