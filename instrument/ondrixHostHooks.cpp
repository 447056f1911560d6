// The host's requests that are neither parameters, programs nor audio: open, suspend, resume,
// sample rate, the output pins and the engine's vendor commands.
#include "instrument/Ondrix.h"

#include "effects/CIFX.h"
#include "effects/CSFX.h"
#include "framework/core/kavoLog.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/instanceRegistry.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/state/paramLocals.h"
#include "instrument/syncConfig.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Loaded into channel 1 when the preferences hold no usable initial preset.
constexpr int defaultPresetCategory = 50;
constexpr int defaultPresetPatch = 0;
// A stored preset is category number × 1,000 + patch.
constexpr int presetCategoryFactor = 1000;
constexpr int maxPresetPatch = 127;
constexpr const char* initialPresetKey = "Initial Preset";

// Scopes of the preference store: the machine-wide domain, then the current user's.
constexpr unsigned scopeMachine = 0;
constexpr unsigned scopeUser = 1;

// The engine's vendor commands, all under the index "host" (hostCommandIndex).
constexpr int32_t cmdSetVolume = vstFourCC('S', 'e', 't', 'V');
constexpr int32_t cmdPolyphony = vstFourCC('p', 'o', 'l', 'y');
constexpr int32_t cmdGSReset = vstFourCC('G', 'S', 'r', 's');
constexpr int32_t cmdGMReset = vstFourCC('G', 'M', 'r', 's');
constexpr int32_t cmdAllNotesOff = vstFourCC('a', 'n', 'o', 'f');
constexpr int32_t cmdFreeSamples = vstFourCC('f', 'r', 'e', 'e');
constexpr int32_t cmdLoadEvent = vstFourCC('l', 'o', 'a', 'd');
constexpr int32_t cmdRAMs = vstFourCC('R', 'A', 'M', 's');
constexpr int32_t cmdDetect = vstFourCC('D', 't', 'c', 't');
constexpr int32_t cmdMixdown = vstFourCC('b', 'M', 't', 'O');

// The stored text as a number; false for a text that is no decimal number of the int range.
bool presetNumber(const kavoStr& text, int* value) {
    const char* begin = text.c();
    const char* end = begin + std::strlen(begin);
    const std::from_chars_result read = std::from_chars(begin, end, *value);
    return read.ec == std::errc() && read.ptr == end && read.ptr != begin;
}

// Holds the locks of several instances, taken in the order given, until the scope ends.
class tInstanceLocks {
public:
    explicit tInstanceLocks(std::vector<kavoSyncCritical*> locks) : held(std::move(locks)) {
        for (kavoSyncCritical* lock : held)
            lock->enter();
    }
    ~tInstanceLocks() {
        for (auto lock = held.rbegin(); lock != held.rend(); ++lock)
            (*lock)->leave();
    }
    tInstanceLocks(const tInstanceLocks&) = delete;
    tInstanceLocks& operator=(const tInstanceLocks&) = delete;

private:
    std::vector<kavoSyncCritical*> held;
};

} // namespace

void Ondrix::doOpen() {
    kavoSyncScope hold(kavoVSTSyncCS);
    // Made once. Without an installed factory there is none, and hosts see no editor. The editor
    // reads the configuration as it is made, taking syncConfig inside kavoVSTSyncCS, as the patch
    // load below does: nothing takes them the other way round.
    if (!editor) {
        if (const tEditorFactory make = editorFactory()) editor = make(*this);
    }
    resetMIDIControls(-1, false);
    setProgram(0);
    loadInitialPreset();
}

void Ondrix::loadInitialPreset() {
    // The user's own choice wins over the machine's. A stored value that names no category number
    // 0..999 or no patch 0..127 stands for the default: unchecked, it would index past the
    // category table.
    bool stored = false;
    int value = 0;
    const struct {
        unsigned scope;
        const char* label;
    } scopes[] = {{scopeMachine, "Global"}, {scopeUser, "User"}};
    for (const auto& at : scopes) {
        kavoStr text;
        if (!propGetStr(at.scope, initialPresetKey, &text)) continue;
        stored = true;
        if (!presetNumber(text, &value)) {
            value = -1;
            continue;
        }
        __log(1, false, "%s:%s: %s Initial Preset: %03d/%03d", Kestrova::vendorName, kOndrixProduct, at.label,
              value / presetCategoryFactor, value % presetCategoryFactor);
    }

    int category = defaultPresetCategory;
    int patch = defaultPresetPatch;
    if (stored && value >= 0 && value / presetCategoryFactor < numCategoryNumbers &&
        value % presetCategoryFactor <= maxPresetPatch) {
        category = value / presetCategoryFactor;
        patch = value % presetCategoryFactor;
    }

    // A category that is not loaded loads nothing; it never stands for the first one.
    const int position = seqnPatch[category];
    if (position < 0 || position >= patchList.numCategories) return;
    if (patch >= patchList.categories[position].numPatches) return;
    loadPatch(0, position, patch);
}

void Ondrix::doClose() {
    saveAutomationIfChanged();
}

void Ondrix::doSuspend() {
    releasePedals();
    allSoundOff(-1, false);
    if (editor) editor->suspend();
    saveAutomationIfChanged();
}

void Ondrix::doResume() {
    // Nothing sounded while suspended (the suspend silenced every voice), so the smoothed values
    // start where the settings are when the first sample is rendered: a note in the first block
    // after a start or a resume sounds as it would later, whatever changed before it.
    settlePending = true;
    if (editor) editor->resume();
}

void Ondrix::doSetSampleRate(float rate) {
    allSoundOff(-1, false);
    for (tSFX& slot : stateLive.sfx)
        if (slot.effect) slot.effect->setSampleRate(rate);
    for (tChanState& chan : stateLive.chan)
        for (tIFX& slot : chan.ifx)
            if (slot.effect) slot.effect->setSampleRate(rate);
}

bool Ondrix::getOutputProperties(int32_t index, VstPinProperties* properties) {
    if (index < 0 || index >= kOndrixOutputs) return false;
    std::snprintf(properties->label, sizeof properties->label, "%s %s", kOndrixProduct,
                  index < 2 ? "main" : "sub");
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

intptr_t Ondrix::doVendorSpecific(int32_t index, int32_t value, void* ptr, float opt) {
    if (index != hostCommandIndex) return 0;
    if (value == cmdFreeSamples) {
        freeSampleData();
        return 0;
    }

    kavoSyncScope hold(instanceLock);
    kavoSyncScope holdConfig(syncConfig);
    switch (value) {
    case cmdSetVolume:
        setParam(prm::masterVolume, opt);
        break;
    case cmdPolyphony:
        // A limit below one voice would fade every new note at once.
        if (std::isfinite(opt)) {
            const float voices = std::fmin(std::fmax(std::trunc(opt), 1.0f), float(prm::maxMasterVoices));
            setParam(prm::masterVoiceLimit, (voices - 1.0f) / float(prm::maxMasterVoices - 1));
        }
        break;
    case cmdGSReset:
        GSReset();
        break;
    case cmdGMReset:
        GMReset();
        break;
    case cmdAllNotesOff:
        allNotesOff(-1, 0.0f);
        break;
    case cmdLoadEvent:
        if (ptr) executeEvent(static_cast<char*>(ptr));
        break;
    case cmdRAMs:
        config.ramsSwitch = 1;
        break;
    case cmdDetect:
        detectMode = opt >= 0.5f;
        break;
    case cmdMixdown:
        forcedStereoMixdown = opt == 0.0f;
        break;
    default:
        break;
    }
    return 0;
}

void Ondrix::freeSampleData() {
    // Every voice of every instance reads the samples: all of them are silenced first, under
    // their own locks, and the locks stay held until the data are gone, so that no note starts
    // in between. The locks go in one order (by address) so that two frees cannot deadlock.
    const tInstanceRegistry::tFrozen frozen;
    std::vector<kavoSyncCritical*> locks;
    for (Ondrix* each : frozen.instances())
        locks.push_back(&each->instanceLock);
    const tInstanceLocks hold(std::move(locks));
    for (Ondrix* each : frozen.instances())
        each->allSoundOff(-1, false);
    freeSamples(false);
}
