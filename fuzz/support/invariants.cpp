#include "fuzz/support/invariants.h"

#include "fuzz/support/fuzzProcess.h"
#include "instrument/files/patchList.h"
#include "instrument/files/sampleList.h"
#include "instrument/state/program.h"

#include <cmath>
#include <cstring>

namespace fuzz {

namespace {

constexpr int numPatchColours = 9;

bool terminated(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

} // namespace

void checkProgram(const tProgram& program) {
    for (int i = 0; i < tProgram::numParams; ++i) {
        const float value = program.paramValue(i);
        check(std::isfinite(value) && value >= 0.0f && value <= 1.0f, "stored values are finite and 0..1");
    }
    check(terminated(program.name, sizeof program.name), "the program name is terminated");
    for (const tProgram::tChan& chan : program.chan)
        check(terminated(chan.name, sizeof chan.name), "channel names are terminated");
    check(program.curChan <= 15, "the edited channel is 0..15");
}

void checkSamples() {
    for (int b = 0; b < sampleList.numBanks; ++b) {
        const tSampleBank& bank = sampleList.banks[b];
        for (int s = 0; s < bank.numSamples; ++s) {
            const tSample& sample = bank.samples[s];
            check(sample.numFrames >= 0 && sample.loopStart >= 0 && sample.loopStart <= sample.numFrames,
                  "a sample's loop start lies within its frames");
            check(sample.numFrames == 0 || sample.data != nullptr, "a sample with frames has its data");
        }
    }
}

void checkPatchColours() {
    for (int c = 0; c < patchList.numCategories && c < maxPatchCategories; ++c) {
        const tPatchCategory& category = patchList.categories[c];
        check(category.colour >= 0 && category.colour < numPatchColours, "category colours are 0..8");
        if (category.patches == nullptr) continue;
        for (int p = 0; p < category.numPatches && p < maxPatches; ++p)
            check(category.patches[p].colour < numPatchColours, "patch colours are 0..8");
    }
}

} // namespace fuzz
