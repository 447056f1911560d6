// The instrument's entries to its factory banks: the loaders read the application data folder of
// the maker's layer.
#include "instrument/Ondrix.h"
#include "instrument/files/patchList.h"
#include "instrument/files/wavetableList.h"
#include "instrument/syncConfig.h"

bool Ondrix::loadSamples() {
    return loadSampleBanks(getPathApp());
}

// The data arrive under the locks that every audio block holds, so that no voice of any instance
// meets a sample half set up; a box for a file that cannot be used waits until they are let go,
// since it waits for the user and the audio blocks would wait with it.
bool Ondrix::load1Sample(tSampleID* region) {
    tHeldBoxes boxes;
    bool loaded = false;
    {
        kavoSyncScope instance(instanceLock);
        kavoSyncScope hold(syncConfig);
        loaded = loadSampleData(getPathApp(), region, &boxes);
    }
    boxes.show();
    return loaded;
}

bool Ondrix::load1WavetableSamples(tWavetableID* wavetable) {
    tHeldBoxes boxes;
    {
        kavoSyncScope instance(instanceLock);
        kavoSyncScope hold(syncConfig);
        loadWavetableSampleData(getPathApp(), wavetable, &boxes);
    }
    boxes.show();
    return true;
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
