// One input is the only wavetable bank ".wvt" of the application folder, over the fixed sample
// bank of the default sound set: loaded, then every note of every wavetable looked up.
#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"
#include "instrument/files/sampleList.h"
#include "instrument/files/wavetableList.h"

namespace {

constexpr int wavetablesPerCategory = 128; // in a flat wave number
constexpr int numNotes = 128;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::sampleBanks);
    fuzz::check(sampleList.numBanks == 1, "the fixed sample bank is loaded");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ondrix& engine = fuzz::keeper().engine();
    fuzz::writeFile(fuzz::appFolder() + "000 Fuzz.wvt", data, size);

    fuzz::noteVerdict(engine.loadWavetables());

    for (int c = 0; c < wavetableList.numCategories; ++c) {
        const tWavetableCategory& category = wavetableList.categories[c];
        for (int w = 0; w < category.numWvTbls; ++w) {
            tWavetableID id;
            engine.getWavetableID(category.number * wavetablesPerCategory + w + 1, &id);
            const tWavetable& wavetable = category.wavetables[w];
            for (int note = 0; note < numNotes; ++note) {
                const tSampleID* region = engine.findRegionWave(&id, note);
                if (region == nullptr) continue;
                fuzz::check(region >= wavetable.waves && region < wavetable.waves + wavetable.numWaves,
                            "a note's region is one of its wavetable's");
                const tSample* sample = regionSample(region);
                fuzz::check(sample->loopStart >= 0 && sample->loopStart <= sample->numFrames,
                            "a region's sample loops within its frames");
            }
        }
    }
    engine.freeWavetables();
    return 0;
}
