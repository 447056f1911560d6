#include "instrument/Ondrix.h"

#include "dsp/lookupTables.h"
#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "effects/efxTables.h"
#include "effects/sends.h"
#include "framework/core/kavoLog.h"
#include "framework/files/kavoFile.h"
#include "framework/files/kavoFileUtil.h"
#include "instrument/files/automationMap.h"
#include "instrument/files/backupFile.h"
#include "instrument/files/config.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/files/ondrixLog.h"
#include "instrument/files/patchColor.h"
#include "instrument/files/patchList.h"
#include "instrument/files/userBanks.h"
#include "instrument/instanceRegistry.h"
#include "instrument/midi/midiAssign.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/render/voiceLanes.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"

#include <cstring>
#include <utility>

namespace {

// The text of a file result code other than 0.
const char* resultText(int code) {
    return code >= 1 && code <= 7 ? errorString[code - 1] : errorString[fileUnknownError - 1];
}

// A settings file that is there but could not be used may come from a newer version, or be
// damaged only partway: it goes aside before the defaults that take its place are written over
// it. A missing file is the normal first start and says nothing.
void keepUnusableFile(const kavoStr& folder, const char* name) {
    if (folder.isEmpty()) return;
    const kavoStr path = folder + name;
    if (!kavoFileExist(path)) return;
    // The name only, so that a file that cannot even be opened is moved all the same.
    kavoFile file(path, kavoFile::kRead, false);
    const unsigned long long moment = backupMoment();
    if (moveFileToBackup(file, moment))
        __log(3, true, "%s - could not be used, kept as %s", path.c(), backupFileName(path, moment).c());
    else
        __log(4, true, "%s - could not be used, and the backup failed", path.c());
}

} // namespace

Ondrix::Ondrix(audioMasterCallback hostCallback)
    : KestrovaVSTInstrument(hostCallback, kOndrixPrograms, kOndrixHostParams, kOndrixInputs, kOndrixOutputs,
                            kOndrixWrapperId, kOndrixProduct, kOndrixVersion, kOndrixUniqueId,
                            kOndrixBundleId, kOndrixFolderName, nullptr,
                            {std::begin(kOndrixFactoryExtensions), std::end(kOndrixFactoryExtensions)}) {
    // The engine counts its own instances, in the same section that loads the process-wide data:
    // read apart from the change, the shell's count lets two instances built at once both take
    // themselves for the second, and then nobody loads. The banks need this instance's folders,
    // so the work cannot run where the shell counts, before they exist.
    tInstanceRegistry::tJoin joined(this, instanceLock);
    if (joined.count() == 1) loadData();
    if (!initProcess(joined.count())) constructorFailed = true;
    joined.done();
}

Ondrix::~Ondrix() {
    // The editor goes first, while everything it shows still stands. One that registered itself
    // with the shell as the host's editor is taken back there, or the shell would delete it again
    // after the engine is gone. Under the instance lock, so that no other thread's call into this
    // instance still finds it.
    tEditorLink* link = nullptr;
    {
        kavoSyncScope hold(instanceLock);
        link = std::exchange(editor, nullptr);
        if (link && holdsEditor(dynamic_cast<const void*>(link))) setEditor(nullptr);
    }
    delete link;

    {
        tInstanceRegistry::tLeave leaving(this, instanceLock);
        ondrixLog(1, false, "closing... #%d", kavoVSTNumInstances);
        if (leaving.count() == 0) {
            // An instance that was never built completely holds nothing worth keeping; it may
            // still be the one that frees.
            if (!constructorFailed) {
                saveConfig();
                // Saved whole, so nothing learnt is left to save.
                takeMIDIassignChanged();
                saveAutomation();
                savePatchColor();
            }
            freePatches();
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

void Ondrix::loadData() {
    loadSamples();
    loadWavetables();
    loadPatches();
    loadUser();
    if (patchList.numCategories - patchList.firstUser < minUserBanks) {
        initUser(-1);
        saveUser(-1);
    }
}

bool Ondrix::initProcess(int32_t count) {
    const bool first = count < 2;
    if (first && !loadPatchColor()) {
        keepUnusableFile(getPathUser(), patchColorFileName);
        savePatchColor();
    }

    resetState();

    if (first) {
        buildLookupTables();
        chooseVoiceLanes();

        loadDefaultConfig();
        const int configResult = loadConfig();
        if (configResult != fileOK && configResult != fileNotAccessible) {
            __log(4, true, "%s - %s", configFileName, resultText(configResult));
            loadDefaultConfig();
        }
        if (configResult != fileOK) keepUnusableFile(getPathUser(), configFileName);

        setTuningScale(-1);
        makeDefaultProgram();

        {
            kavoSyncScope hold(syncConfig);
            std::memset(AUTOMATION_PRM, 0, sizeof AUTOMATION_PRM);
            std::memset(AUTOMATION_IDX, 0, sizeof AUTOMATION_IDX);
        }
        resetMIDIassign(true, false);
        const int mapResult = loadAutomation();
        if (mapResult != fileOK) {
            if (mapResult != fileNotAccessible)
                __log(4, true, "%s - %s", automationFileName, resultText(mapResult));
            keepUnusableFile(getPathUser(), automationFileName);
            resetMIDIassign(true, false);
        }

        efxInit();
    }

    program = defaultProgram;
    resetMIDIControls(-1, false);

    CSFX* const sends[2] = {new CSFXChorus, new CSFXReverb};
    for (int i = 0; i < 2; ++i) {
        sends[i]->init();
        // Hosts need not name a rate before they play, and a send without one stays dry.
        sends[i]->setSampleRate(getSampleRate());
        stateLive.sfx[i].effect = sends[i];
    }

    allSoundOff(-1, false);
    return true;
}
