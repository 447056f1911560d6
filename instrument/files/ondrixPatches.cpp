// Loading a patch of the process-wide list into the instance's program, and storing the program's
// channels as a patch.
#include "instrument/Ondrix.h"
#include "instrument/files/bankFiles.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramApply.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/syncConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int lastChan = prm::numChans - 1;

bool validChan(int ch) {
    return ch >= 0 && ch < prm::numChans;
}

// The category at a list position, or null.
tPatchCategory* categoryAt(int c) {
    if (c < 0 || c >= patchList.numCategories || c >= maxPatchCategories) return nullptr;
    tPatchCategory* ctg = &patchList.categories[c];
    return ctg->patches != nullptr ? ctg : nullptr;
}

// The mode a stored "Chan.Mode" value names: 0 melody, 1 drum; anything else is neither.
long storedMode(float value) {
    return std::lround(value);
}

bool sounding(const tChanState& chan) {
    return chan.voiceCount > 0 || chan.heldKeyCount > 0;
}

void copyName(char (&field)[bankNameSize], const char* text) {
    copyNameField(field, bankNameSize, text, strnlen(text, bankNameSize));
}

} // namespace

int Ondrix::loadPatch(int ch, int c, int p) {
    if (!validChan(ch) || p < 0) return 0;
    kavoSyncScope hold(instanceLock);
    // Held for the whole load: a patch stored meanwhile by another instance's editor is swapped in
    // under this lock, so the arrays read here stay as they are until the end.
    kavoSyncScope holdConfig(syncConfig);
    const tPatchCategory* ctg = categoryAt(c);
    if (ctg == nullptr || ctg->numPatches <= 0 || ctg->patches == nullptr) return 0;
    const int index = std::min(p, std::min(ctg->numPatches, maxPatches) - 1);
    const tPatch& patch = ctg->patches[index];

    const bool oldBulk = setUpdatingParams(true);
    int loaded = 0;
    for (; loaded < patch.numChs && ch + loaded <= lastChan; ++loaded) {
        const int t = ch + loaded;
        const tPatchChan& source = patch.chans[loaded];
        const tChanState& live = stateLive.chan[t];
        if (sounding(live)) allSoundOff(t, true);
        keepAppliedValues(t);
        setChanName(t, source.name);
        program.chan[t].category = static_cast<uint16_t>(ctg->number);
        program.chan[t].patch = static_cast<int16_t>(index);

        const int numValues = std::clamp(source.numValues, 0, maxPatchValues);
        for (int i = 0; i < numValues; ++i) {
            const int at = prm::chanIndex(t, prm::firstChanLocal + i);
            program.setParamValue(at, gateParamValue(defaultProgram, at, source.values[i]));
        }
        // The general sound sets keep what the channel was playing with.
        if (ctg->number == 0 || ctg->number == 1) {
            program.setParamValue(prm::chanIndex(t, prm::chanTranspose),
                                  static_cast<float>(live.transpose + 48) / 96.0f);
            program.setParamValue(prm::chanIndex(t, prm::chanSendChorus), live.sendChorus);
            program.setParamValue(prm::chanIndex(t, prm::chanSendReverb), live.sendReverb);
        }
        // The layer the patch goes into stays as it is.
        if (loaded == 0) program.setParamValue(prm::chanIndex(t, prm::chanLink), live.link ? 1.0f : 0.0f);
        const long mode = storedMode(program.paramValue(prm::chanIndex(t, prm::chanMode)));
        if (mode == chanModeMelody && live.mode == chanModeMelody && config.keepBendRange)
            program.setParamValue(prm::chanIndex(t, prm::bendRange),
                                  static_cast<float>(live.melody.bendRange) / 24.0f);
        program.setParamValue(prm::chanIndex(t, prm::seqPart), static_cast<float>(live.seqPart) / 3.0f);
        // A patch shares most values with what the channel held: only what it moved is applied.
        tAppliedValuesScope changedOnly(*this);
        updateChanParams(t, true, true);
    }

    const int next = ch + loaded;
    if (next <= lastChan) {
        for (int k = next; k <= lastChan; ++k) {
            tChanState& live = stateLive.chan[k];
            if (!sounding(live)) continue;
            if (live.seqOn) {
                allNotesOff(k, 0.0f);
            } else if (live.mode == chanModeMelody) {
                if (sharedFlag(live.melody.arpActive)) allNotesOff(k, 0.0f);
                live.melody.lfoPhase = 0;
            }
        }
        // The channel after the patch no longer belongs to a layer that the patch replaced.
        setParam(prm::chanIndex(next, prm::chanLink), 0.0f);
    }

    if (patch.numVals > 0 && patch.vals != nullptr) {
        const int numSends = std::min(patch.numVals, numPatchSendValues);
        for (int i = 0; i < numSends; ++i) {
            const int at = prm::sfxParam + i;
            program.setParamValue(at, gateParamValue(defaultProgram, at, patch.vals[i]));
        }
        // Only a ninth value is a tempo; 0 means the patch follows the host. A tempo that is not a
        // number leaves both as they are, as 0 does.
        if (patch.numVals == maxPatchGlobals && !config.keepTempo) {
            const float tempo = patch.vals[maxPatchGlobals - 1];
            if (tempo != 0.0f && std::isfinite(tempo)) {
                prmSetBPMSync(false);
                prmSetBPM(tempo);
            }
        }
    }
    preserveGlobalParams(-1, ch != 0);
    updateSFXParams(true);
    setUpdatingParams(oldBulk);

    if (ch == 0) setProgName(patch.name, c, index);
    if (editor != nullptr) {
        editor->patchChannelCount = patch.numChs;
        editor->updateGlobalParams();
        sendParamChange(evBulkUpdate, -1.0f);
        sendParamChange(evPatchLoaded, static_cast<unsigned>(index | c << 8 | ch << 16));
    }
    return 0;
}

int Ondrix::savePatch(int c, int p, bool all) {
    // The category's array never moves once the banks are loaded; its contents change only under
    // syncConfig.
    tPatchCategory* const ctg = categoryAt(c);
    if (ctg == nullptr) return -1;

    // The channels to store, read under the lock; the arrays are made outside it.
    int first = 0, last = 0;
    {
        kavoSyncScope hold(instanceLock);
        first = last = prmGetCurChan();
        if (all) {
            first = last = -1;
            for (int ch = 0; ch < prm::numChans; ++ch) {
                bool on = false;
                doValue2param(prm::chanIndex(ch, prm::chanOn),
                              program.paramValue(prm::chanIndex(ch, prm::chanOn)), nullptr, nullptr, &on);
                if (!on && program.chan[ch].name[0] == '\0') continue;
                if (first < 0) first = ch;
                last = ch;
            }
            if (first < 0) first = last = 0;
        }
    }
    tPatch stored{};
    stored.numChs = static_cast<int16_t>(last - first + 1);
    stored.chans = new tPatchChan[stored.numChs]();
    stored.numVals = maxPatchGlobals;
    stored.vals = new float[maxPatchGlobals]();
    stored.colour = stored.numChs == 1 ? 1 : 2;

    tPatch replaced{};
    int target = 0, count = 0;
    {
        kavoSyncScope hold(instanceLock);
        // The count, the target and the swap in one section: instances that store at once (each
        // from its own editor) must each get a slot of their own, and instances that load a patch
        // hold this lock for the whole load, so none reads the patch while it changes nor the old
        // arrays after it.
        kavoSyncScope holdConfig(syncConfig);
        count = std::clamp(ctg->numPatches, 0, maxPatches);
        target = p >= 0 && p < count ? p : count;
        if (target >= maxPatches) {
            freePatchArrays(stored);
            return -1;
        }
        if (all) {
            copyName(stored.name, program.name);
            // A single stored from all channels is named after the program.
            if (stored.numChs == 1) setChanName(first, program.name);
        } else {
            copyName(stored.name, program.chan[first].name);
        }
        for (int k = 0; k < stored.numChs; ++k) {
            const int ch = first + k;
            tPatchChan& chan = stored.chans[k];
            const long mode = storedMode(program.paramValue(prm::chanIndex(ch, prm::chanMode)));
            chan.numValues = mode == chanModeMelody ? patchValuesMelody
                             : mode == chanModeDrum ? patchValuesDrum
                                                    : patchValuesNoMode;
            copyName(chan.name, program.chan[ch].name);
            for (int i = 0; i < chan.numValues; ++i)
                chan.values[i] = program.paramValue(prm::chanIndex(ch, prm::firstChanLocal + i));
            program.chan[ch].category = static_cast<uint16_t>(ctg->number);
            program.chan[ch].patch = static_cast<int16_t>(target);
        }
        for (int i = 0; i < numPatchSendValues; ++i)
            stored.vals[i] = program.paramValue(prm::sfxParam + i);
        stored.vals[numPatchSendValues] = (program.tempoSync & 1) ? 0.0f : program.tempo;

        replaced = ctg->patches[target];
        ctg->patches[target] = stored;
        if (target == count) ctg->numPatches = count + 1;
    }
    // An appended slot held no arrays; a replaced patch's are freed outside the locks.
    if (target < count) freePatchArrays(replaced);
    return first;
}
