/*
 * Checks, after a reader has run, that the data it left holds the bounds its loaders promise: the
 * current program, then the process-wide sample, patch and automation tables. Each failed
 * condition goes to check, which aborts through fuzz::fail. So every loop below reads counts and
 * pointers only after an earlier check has passed on them.
 */
#include "fuzz/support/invariants.h"

#include "fuzz/support/fuzzProcess.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/patchList.h"
#include "instrument/files/sampleList.h"
#include "instrument/state/program.h"

#include <cmath>
#include <cstring>

namespace fuzz {

namespace {

// Colours are indices 0..8; a value of 9 or more fails.
constexpr int numPatchColours = 9;

// True when a NUL lies within the field's size bytes, so reading it as a C string stays inside the
// field; a size of 0 gives false.
bool terminated(const char* field, std::size_t size) {
    return std::memchr(field, '\0', size) != nullptr;
}

} // namespace

void checkProgram(const tProgram& program) {
    for (int i = 0; i < tProgram::numParams; ++i) {
        const float value = program.paramValue(i);
        // A NaN fails std::isfinite and also fails both comparisons, so it cannot pass as 0..1.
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
            // loopStart may equal numFrames: a loop that starts at the end still lies within the
            // frames.
            check(sample.numFrames >= 0 && sample.loopStart >= 0 && sample.loopStart <= sample.numFrames,
                  "a sample's loop start lies within its frames");
            // A sample without frames may keep a null data pointer.
            check(sample.numFrames == 0 || sample.data != nullptr, "a sample with frames has its data");
        }
    }
}

void checkPatchColours() {
    // Bounded by both the stored count and the array limit, so indexing stays inside the arrays
    // even when checkPatchList has not run first.
    for (int c = 0; c < patchList.numCategories && c < maxPatchCategories; ++c) {
        const tPatchCategory& category = patchList.categories[c];
        check(category.colour >= 0 && category.colour < numPatchColours, "category colours are 0..8");
        if (category.patches == nullptr) continue;
        for (int p = 0; p < category.numPatches && p < maxPatches; ++p)
            check(category.patches[p].colour < numPatchColours, "patch colours are 0..8");
    }
}

void checkPatchList() {
    check(patchList.numCategories >= 0 && patchList.numCategories <= maxPatchCategories,
          "at most 128 categories");
    for (int c = 0; c < patchList.numCategories; ++c) {
        const tPatchCategory& category = patchList.categories[c];
        check(terminated(category.name, sizeof category.name), "category names are terminated");
        check(category.numPatches >= 0 && category.numPatches <= maxPatches,
              "a category holds 0..128 patches");
        // A null patches pointer passes only with a count of 0, so the loop below never reads
        // through it.
        check(category.patches != nullptr || category.numPatches == 0, "a category with patches has them");
        for (int p = 0; p < category.numPatches; ++p) {
            const tPatch& patch = category.patches[p];
            check(terminated(patch.name, sizeof patch.name), "patch names are terminated");
            // chans is checked before the channel loop reads it, and check aborts on null.
            check(patch.numChs >= 1 && patch.numChs <= maxPatchChans && patch.chans != nullptr,
                  "a patch has 1..16 channels");
            for (int k = 0; k < patch.numChs; ++k) {
                const tPatchChan& chan = patch.chans[k];
                check(chan.numValues >= 1 && chan.numValues <= maxPatchValues,
                      "a channel has 1..1,789 values");
                check(terminated(chan.name, sizeof chan.name), "patch channel names are terminated");
            }
            // vals needs to be set only when numVals is above 0.
            check(patch.numVals >= 0 && patch.numVals <= maxPatchGlobals &&
                      (patch.numVals == 0 || patch.vals),
                  "a patch has 0..9 global values");
        }
    }
}

void checkAutomationMaps() {
    for (int row = 0; row < numLearnTables; ++row) {
        // Visits every learn table, each row cast to its enum value.
        const tLearnTable table = static_cast<tLearnTable>(row);
        const tMIDIAssign* entries = assignTable(table);
        for (int k = 0; k < assignTableSize(table); ++k)
            check(entries[k].code <= midiCodeLast, "controller codes are at most 131");
    }
    for (const int32_t index : AUTOMATION_PRM)
        check(index >= 0 && index <= prm::numParams, "host slots name a parameter or none");
    for (const int32_t slot : AUTOMATION_IDX)
        check(slot >= 0 && slot <= numHostParams, "parameters name a host slot or none");
}

} // namespace fuzz
