/*
 * Each engine override notes the call and its arguments before handing it to Ondrix, so every note
 * comes ahead of whatever the base does. That includes overridden calls the base makes in turn,
 * which are noted after the outer one. notingOndrixEntry builds an instance and hands the host its
 * AEffect. notedEngineCalls filters the recorded call texts by call name.
 */
#include "tests/support/editor/notingOndrix.h"

#include "tests/support/callRecord.h"
#include "tests/support/editor/callText.h"

#include <cstring>

void tNotingOndrix::setParam(int index, float value) {
    // Noting before the base call keeps the record in call order: when Ondrix::setParam itself
    // calls another override here, that inner call is noted after this one.
    noteCall(this, callText("setParam", index, value));
    Ondrix::setParam(index, value);
}

void tNotingOndrix::setParamAutomated(int index, float value) {
    noteCall(this, callText("setParamAutomated", index, value));
    Ondrix::setParamAutomated(index, value);
}

void tNotingOndrix::setParamDirectInput(int index, const char* text) {
    noteCall(this, callText("setParamDirectInput", index, text));
    Ondrix::setParamDirectInput(index, text);
}

void tNotingOndrix::prmSetBPM(float bpm) {
    noteCall(this, callText("prmSetBPM", bpm));
    Ondrix::prmSetBPM(bpm);
}

void tNotingOndrix::prmSetBPMSync(bool on) {
    noteCall(this, callText("prmSetBPMSync", on));
    Ondrix::prmSetBPMSync(on);
}

void tNotingOndrix::executeEvent(int ch, int type, int data1, int data2) {
    noteCall(this, callText("executeEvent", ch, type, data1, data2));
    Ondrix::executeEvent(ch, type, data1, data2);
}

void tNotingOndrix::panic() {
    noteCall(this, callText("panic"));
    Ondrix::panic();
}

void tNotingOndrix::GMReset() {
    noteCall(this, callText("GMReset"));
    Ondrix::GMReset();
}

void tNotingOndrix::resetMasterLevels() {
    noteCall(this, callText("resetMasterLevels"));
    Ondrix::resetMasterLevels();
}

void tNotingOndrix::allNotesOff(int ch, float meterValue) {
    noteCall(this, callText("allNotesOff", ch, meterValue));
    Ondrix::allNotesOff(ch, meterValue);
}

void tNotingOndrix::setChanName(int ch, const char* name) {
    noteCall(this, callText("setChanName", ch, name));
    Ondrix::setChanName(ch, name);
}

void tNotingOndrix::updateVoices(bool rebuild) {
    noteCall(this, callText("updateVoices", rebuild));
    Ondrix::updateVoices(rebuild);
}

void tNotingOndrix::setProgramName(const char* name) {
    noteCall(this, callText("setProgramName", name));
    Ondrix::setProgramName(name);
}

AEffect* notingOndrixEntry(audioMasterCallback hostCallback) {
    auto* instrument = new tNotingOndrix(hostCallback);
    // A failed construction is deleted here and reported as a null effect, so no caller ever holds
    // an instance whose constructor failed.
    if (instrument->constructorFailed) {
        delete instrument;
        return nullptr;
    }
    return instrument->getAeffect();
}

std::vector<std::string> notedEngineCalls(std::initializer_list<const char*> names) {
    std::vector<std::string> calls;
    for (const tCallNote& note : notedCalls()) {
        // An empty name list keeps every noted call.
        bool wanted = names.size() == 0;
        for (const char* name : names) {
            const std::size_t length = std::strlen(name);
            // The name must be followed by '(': for "setParam", the text "setParam(3, 0.5)"
            // matches, but "setParamAutomated(3, 0.5)" fails because its character at index 8 is
            // 'A'. The size check keeps that index inside the text.
            wanted = wanted || (note.call.compare(0, length, name) == 0 && note.call.size() > length &&
                                note.call[length] == '(');
        }
        if (wanted) calls.push_back(note.call);
    }
    return calls;
}
