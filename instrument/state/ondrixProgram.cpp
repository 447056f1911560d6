// The instrument's program: its names and patch records, program selection, the host chunk, the
// default program and the initial preset.
#include "framework/core/kavoStr.h"
#include "framework/platform/kavoMsgBox.h"
#include "instrument/Ondrix.h"
#include "instrument/files/bankFiles.h"
#include "instrument/files/config.h"
#include "instrument/files/patchList.h"
#include "instrument/ondrixIdentity.h"
#include "instrument/state/editorEvents.h"
#include "instrument/state/paramLocals.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/program.h"
#include "instrument/syncConfig.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int maxRangeValue = 127;

constexpr unsigned userScope = 0x10001;
const char* const initialPresetKey = "Initial Preset";

// Copies at most 23 bytes of text, which may lack a terminating zero within its first 24 bytes,
// into a name field, never ending inside a character; the rest of the field is zero.
void copyName(char (&field)[tProgram::nameSize], const char* text) {
    char copy[tProgram::nameSize] = {};
    if (text != nullptr) copyNameField(copy, sizeof copy, text, strnlen(text, tProgram::nameSize));
    std::memcpy(field, copy, sizeof copy);
}

bool validChan(int ch) {
    return ch >= 0 && ch < prm::numChans;
}

} // namespace

void Ondrix::setEndian(tProgram* record) {
    (record != nullptr ? record : &program)->endian = static_cast<uint8_t>(getEndian());
}

void Ondrix::convertProgramEndian(tProgram* records, int count) {
    if (records == nullptr) return;
    for (int i = 0; i < count; ++i) {
        if (records[i].endian != static_cast<uint8_t>(getEndian())) swapProgramBytes(records[i]);
    }
}

void Ondrix::convertProgramVersion(tProgram* record, int size) {
    if (record == nullptr || size >= static_cast<int>(tProgram::size)) return;
    kavoSyncScope hold(syncConfig);
    fillProgramTuning(*record, config);
}

void Ondrix::makeDefaultProgram() {
    buildDefaultProgram(defaultProgram);
    setEndian(&defaultProgram);
}

void Ondrix::makeDefaultChanProgram(int ch) {
    kavoSyncScope hold(instanceLock);
    // The default program is the process's: other instances read it under this lock alone, their
    // audio blocks too.
    kavoSyncScope holdConfig(syncConfig);
    buildDefaultChanProgram(defaultProgram, ch < 0 ? static_cast<int>(program.curChan) : ch);
}

void Ondrix::resetParams(int n) {
    if (n != -1 && n != curProgram) return;
    kavoSyncScope hold(instanceLock);
    program = defaultProgram;
}

void Ondrix::resetChanParams(int ch, int n) {
    if (!validChan(ch) || (n != -1 && n != curProgram)) return;
    kavoSyncScope hold(instanceLock);
    tProgram::tChan& record = program.chan[ch];
    std::memset(record.name, 0, sizeof record.name);
    record.category = 0;
    record.patch = -1;
    const std::size_t first = 4 * static_cast<std::size_t>(prm::chanIndex(ch, prm::firstChanLocal));
    std::memcpy(program.values + first, defaultProgram.values + first, 4 * prm::chanBlockSize);
}

void Ondrix::setProgName(const char* name, int category, int patch) {
    kavoSyncScope hold(instanceLock);
    copyName(program.name, name);
    sendParamChange(evProgramName, category < 0 || patch < 0 ? 0u : static_cast<unsigned>(category + 1));
}

const char* Ondrix::getChanName(int ch) {
    return validChan(ch) ? program.chan[ch].name : "";
}

void Ondrix::setChanName(int ch, const char* name) {
    if (!validChan(ch)) return;
    kavoSyncScope hold(instanceLock);
    copyName(program.chan[ch].name, name);
    sendParamChange(evChanName + ch, 1.0f);
}

bool Ondrix::getCurPatch(int ch, int* category, int* patch) {
    if (category != nullptr) *category = -1;
    if (patch != nullptr) *patch = -1;
    if (!validChan(ch)) return false;
    kavoSyncScope hold(instanceLock);
    const int number = program.chan[ch].category;
    const int chanPatch = program.chan[ch].patch;
    if (number >= numCategoryNumbers) return false;
    const int position = seqnPatch[number];
    if (position < 0 || position >= patchList.numCategories || position >= maxPatchCategories) return false;
    if (chanPatch < 0 || chanPatch >= patchList.categories[position].numPatches) return false;
    if (category != nullptr) *category = position;
    if (patch != nullptr) *patch = chanPatch;
    return true;
}

bool Ondrix::getChanPatchRecord(int ch, int* number, int* patch) {
    if (number != nullptr) *number = -1;
    if (patch != nullptr) *patch = -1;
    if (!validChan(ch)) return false;
    kavoSyncScope hold(instanceLock);
    if (number != nullptr) *number = program.chan[ch].category;
    if (patch != nullptr) *patch = program.chan[ch].patch;
    return true;
}

void Ondrix::checkChanRange(int ch, tMelodyChan* fields) {
    if (!validChan(ch) || fields == nullptr) return;
    kavoSyncScope hold(instanceLock);
    // Both ends are read before either is set: setting one changes the fields.
    const int keyLow = fields->keyLow, keyHigh = fields->keyHigh;
    const int velLow = fields->velLow, velHigh = fields->velHigh;
    if (keyLow > keyHigh) {
        setParam(prm::chanIndex(ch, prm::keyLow), static_cast<float>(keyHigh) / maxRangeValue);
        setParam(prm::chanIndex(ch, prm::keyHigh), static_cast<float>(keyLow) / maxRangeValue);
    }
    if (velLow > velHigh) {
        setParam(prm::chanIndex(ch, prm::velLow), static_cast<float>(velHigh) / maxRangeValue);
        setParam(prm::chanIndex(ch, prm::velHigh), static_cast<float>(velLow) / maxRangeValue);
    }
}

void Ondrix::checkChanRange(int ch, tDrumChan* fields) {
    if (!validChan(ch) || fields == nullptr) return;
    kavoSyncScope hold(instanceLock);
    const int keyLow = fields->keyLow, keyHigh = fields->keyHigh;
    if (keyLow > keyHigh) {
        setParam(prm::chanIndex(ch, prm::drumKeyLow), static_cast<float>(keyHigh) / maxRangeValue);
        setParam(prm::chanIndex(ch, prm::drumKeyHigh), static_cast<float>(keyLow) / maxRangeValue);
    }
}

bool Ondrix::setInitialPreset(int category, int patch) {
    int number;
    {
        kavoSyncScope hold(instanceLock);
        // The text holds three digits for each: anything else would read back as another preset.
        if (category < 0 || category >= patchList.numCategories || category >= maxPatchCategories)
            return false;
        number = patchList.categories[category].number;
    }
    if (number < 0 || number > 999 || patch < 0 || patch > 999) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%03d%03d", number, patch);
    // No lock is held while the preference is written or the box shows.
    if (propSetStr(userScope, kavoStr(initialPresetKey), kavoStr(text))) return true;
    kavoErrorBox(kavoStr("failed to set as initial preset"), kavoStr(text), kavoStr(kOndrixErrorTitle));
    return false;
}

int32_t Ondrix::doGetChunk(void** data, bool isPreset) {
    (void)isPreset;
    if (data == nullptr) return 0;
    kavoSyncScope hold(instanceLock);
    chunkOut = program;
    setEndian(&chunkOut);
    *data = &chunkOut;
    return static_cast<int32_t>(tProgram::size);
}

int32_t Ondrix::doSetChunk(const void* data, int32_t byteSize, bool isPreset) {
    (void)isPreset;
    kavoSyncScope hold(instanceLock);
    {
        kavoSyncScope holdConfig(syncConfig);
        if (!readProgramChunk(chunkScratch, data, byteSize, config, defaultProgram)) return 0;
    }
    program = chunkScratch;
    doSetProgram(curProgram);
    return 1;
}

void Ondrix::doSetProgram(int32_t n) {
    if (n < 0 || n >= numPrograms) return;
    kavoSyncScope hold(instanceLock);
    if (n != curProgram && curProgram >= 0 && curProgram < numPrograms) preserveGlobalParams(n, true);
    curProgram = n;
    // A new mode or an off switch is applied in bulk, without the silencing a single change
    // brings: voices still sounding would go on in a mode that no longer fits them.
    allSoundOff(-1, false);
    if (editor != nullptr) editor->resetParamChanges();

    const bool old = setUpdatingParams(true);
    for (int i = 0; i < prm::numParams; ++i) {
        setParam(i, program.paramValue(i));
    }
    setUpdatingParams(old);
    // A bulk update skips the range checks of the single values, so each channel gets one here.
    for (int ch = 0; ch < prm::numChans; ++ch) {
        tChanState& chan = stateLive.chan[ch];
        if (chan.mode == chanModeMelody) {
            checkChanRange(ch, &chan.melody);
        } else if (chan.mode == chanModeDrum) {
            checkChanRange(ch, &chan.drum);
        }
    }

    if (editor != nullptr) {
        for (int ch = 0; ch < prm::numChans; ++ch) {
            sendParamChange(evChanName + ch, 1.0f);
        }
        editor->patchChannelCount = 0;
        editor->updateGlobalParams();
        sendParamChange(evBulkUpdate, -1.0f);
        sendParamChange(evAssignMap, -1.0f);
    }

    int category, patch;
    getCurPatch(0, &category, &patch);
    char name[tProgram::nameSize];
    std::memcpy(name, program.name, sizeof name);
    setProgName(name, category, patch);
}

void Ondrix::doSetProgramName(const char* name) {
    setProgName(name, -1, -1);
}

void Ondrix::doGetProgramName(char* text) {
    if (text == nullptr) return;
    kavoSyncScope hold(instanceLock);
    const std::size_t length = strnlen(program.name, tProgram::nameSize - 1);
    std::memcpy(text, program.name, length);
    text[length] = '\0';
}

bool Ondrix::doGetProgramNameIndexed(int32_t category, int32_t n, char* text) {
    (void)category;
    if (text == nullptr) return false;
    if (n < 0 || n >= numPrograms) {
        text[0] = '\0';
        return false;
    }
    doGetProgramName(text);
    return true;
}

bool Ondrix::doCopyProgram(int32_t n) {
    // The instance has one program: copying it over itself leaves it as it is.
    return n >= 0 && n < numPrograms;
}
