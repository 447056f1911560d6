#include "instrument/Ondrix.h"

#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "instrument/lookupTables.h"
#include "instrument/ondrixIdentity.h"

#include <cstring>

Ondrix::Ondrix(audioMasterCallback hostCallback)
    : KestrovaVSTInstrument(hostCallback, kOndrixPrograms, kOndrixHostParams, kOndrixInputs, kOndrixOutputs,
                            kOndrixWrapperId, kOndrixProduct, kOndrixVersion, kOndrixUniqueId,
                            kOndrixBundleId, kOndrixFolderName) {
    // The count decides which instance builds the process-wide data; reading it and building
    // under the same lock keeps a second instance from starting meanwhile.
    kavoSyncScope hold(kavoVSTSyncCS);
    if (kavoVSTNumInstances < 2) loadData();
    if (!initProcess(kavoVSTNumInstances)) constructorFailed = true;
}

Ondrix::~Ondrix() {
    {
        // The shell counts this instance out only after this destructor, so the last one reads 1.
        kavoSyncScope hold(kavoVSTSyncCS);
        if (kavoVSTNumInstances <= 1) {
            freeWavetables();
            freeSamples(true);
        }
    }
    // Only the live copy's slots own effects; the current copy's stay null.
    for (tSFX& slot : stateLive.sfx) {
        delete slot.effect;
        slot.effect = nullptr;
    }
    for (tChanState& chan : stateLive.chan)
        for (tIFX& slot : chan.ifx) {
            delete slot.effect;
            slot.effect = nullptr;
        }
}

void Ondrix::resetState() {
    ownPPQ = 0.0;
    timeProgressing = false;
    std::memset(masterLevel, 0, sizeof masterLevel);
    std::memset(masterClip, 0, sizeof masterClip);
    std::memset(chanLevel, 0, sizeof chanLevel);
    forcedStereoMixdown = false;
    resetEngineStates(stateLive, stateCurrent);
    updatingParams = false;
    std::memset(static_cast<void*>(&seqClipboard), 0, sizeof seqClipboard);
}

bool Ondrix::initProcess(int32_t count) {
    resetState();
    if (count < 2) {
        buildLookupTables();
        makeDefaultProgram();
    }
    program = defaultProgram;
    return true;
}
