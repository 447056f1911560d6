// The instrument's entries to its factory banks: the loaders read the application data folder of
// the maker's layer.
#include "instrument/Ondrix.h"
#include "instrument/files/patchList.h"
#include "instrument/files/wavetableList.h"

bool Ondrix::loadSamples() {
    return loadSampleBanks(getPathApp());
}

bool Ondrix::load1Sample(tSampleID* region) {
    return loadSampleData(getPathApp(), region);
}

bool Ondrix::load1WavetableSamples(tWavetableID* wavetable) {
    return loadWavetableSampleData(getPathApp(), wavetable);
}

void Ondrix::freeSamples(bool all) {
    freeSampleBanks(all);
}

bool Ondrix::loadWavetables() {
    return loadWavetableBanks(getPathApp());
}

void Ondrix::freeWavetables() {
    freeWavetableBanks();
}

bool Ondrix::loadPatches() {
    return loadPatchBanks(getPathApp());
}

void Ondrix::freePatches() {
    freePatchBanks();
}
