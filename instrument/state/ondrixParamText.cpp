// The instrument's side of the parameter index space: the conversions with the instance's own
// state, the host parameter slots, and typed values.

#include "instrument/Ondrix.h"
#include "instrument/files/wavetableNames.h"
#include "instrument/state/hostParamText.h"
#include "instrument/state/ondrixParamEnv.h"
#include "instrument/state/paramSpace.h"
#include "instrument/state/paramText.h"

#include <algorithm>
#include <cstdio>

static_assert(kParamTextSize <= kavoVST::kValueTextSize);

bool tOndrixParamEnv::wavetableName(int number, char* text) const {
    tWavetableID id{};
    engine.getWavetableID(number, &id);
    const char* name = id.wavetable != 0 ? ::wavetableName(id) : nullptr;
    if (!name) return false;
    std::snprintf(text, kParamTextSize, "%s", name);
    return true;
}

int Ondrix::getParamInfo(int index, int* chan, int* local) {
    return ::getParamInfo(index, chan, local, editedChan());
}

int Ondrix::getParamInfoSeq(int local, int* lane, int* step, int* field) {
    return ::getParamInfoSeq(local, lane, step, field);
}

int Ondrix::getParamInfoDrumSlot(int local, int* slot, int* field) {
    return ::getParamInfoDrumSlot(local, slot, field);
}

void Ondrix::doValue2param(int index, float value, float* f, int* i, bool* b) {
    paramValue2param(tOndrixParamEnv(*this), index, value, f, i, b);
}

void Ondrix::value2param(int slot, float value, float* f, int* i, bool* b) {
    doValue2param(hostSlotParam(slot), value, f, i, b);
}

// The texts read the live state, which the audio thread and the host's requests change under the
// instance lock (an insert type change deletes the effect whose text is asked for): they take it
// too, though their callers do not.
bool Ondrix::doValue2string(int index, float value, char* text) {
    kavoSyncScope hold(instanceLock);
    return paramValue2string(tOndrixParamEnv(*this), index, value, text);
}

bool Ondrix::doString2value(int index, const char* text, float& value) {
    kavoSyncScope hold(instanceLock);
    return paramString2value(tOndrixParamEnv(*this), index, text, &value);
}

bool Ondrix::value2string(int slot, float value, char* text) {
    return doValue2string(hostSlotParam(slot), value, text);
}

bool Ondrix::string2value(int slot, const char* text, float& value) {
    return doString2value(hostSlotParam(slot), text, value);
}

void Ondrix::getParamName(int index, char* text, bool bare) {
    kavoSyncScope hold(instanceLock);
    paramName(tOndrixParamEnv(*this), index, bare, text);
}

void Ondrix::getParamLabel(int index, char* text) {
    kavoSyncScope hold(instanceLock);
    paramLabel(tOndrixParamEnv(*this), index, text);
}

void Ondrix::getParamDisplay(int index, char* text) {
    text[0] = '\0';
    if (index < 0) return; // an unassigned host slot: nothing to read
    doValue2string(index, getParam(index), text);
}

void Ondrix::setParamDirectInput(int index, const char* text) {
    float value = 0.0f;
    if (doString2value(index, text, value))
        setParam(index, std::clamp(value, 0.0f, 1.0f));
    else
        setParam(index, getParam(index));
}

void Ondrix::doGetParameterName(int32_t slot, char* text) {
    kavoSyncScope hold(instanceLock);
    hostParamName(tOndrixParamEnv(*this), slot, text, kVstParamTextSize);
}

void Ondrix::doGetParameterLabel(int32_t slot, char* text) {
    char label[kParamTextSize];
    getParamLabel(hostSlotParam(slot), label);
    vstCopyText(text, label, kVstParamTextSize);
}

void Ondrix::doGetParameterDisplay(int32_t slot, char* text) {
    char display[kParamTextSize];
    getParamDisplay(hostSlotParam(slot), display);
    vstCopyText(text, display, kVstParamTextSize);
}

int Ondrix::editedChan() const {
    return static_cast<int>(std::min(uint32_t{program.curChan}, uint32_t{prm::numChans - 1}));
}
