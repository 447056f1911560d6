// Engine operations whose real bodies come with the banks, the tuning scales, the controller map
// and the MIDI interpreter. Each notes its call and does nothing else.
#include "instrument/standIns.h"

#include "instrument/Ondrix.h"
#include "instrument/callRecord.h"

#include <string>

tStandInAnswers standInAnswers;

namespace {

template <typename... Args> std::string callText(const char* name, Args... args) {
    std::string text = name;
    text += '(';
    [[maybe_unused]] const char* separator = "";
    ((text += separator, text += std::to_string(args), separator = ","), ...);
    text += ')';
    return text;
}

} // namespace

bool Ondrix::loadPatches() {
    noteCall(this, callText("loadPatches"));
    return true;
}

void Ondrix::freePatches() {
    noteCall(this, callText("freePatches"));
}

int Ondrix::loadPatch(int ch, int c, int p) {
    noteCall(this, callText("loadPatch", ch, c, p));
    return 0;
}

bool Ondrix::loadUser() {
    noteCall(this, callText("loadUser"));
    return true;
}

bool Ondrix::initUser(int c) {
    noteCall(this, callText("initUser", c));
    return true;
}

bool Ondrix::saveUser(int c) {
    noteCall(this, callText("saveUser", c));
    return true;
}

bool Ondrix::loadPatchColor() {
    noteCall(this, callText("loadPatchColor"));
    return standInAnswers.patchColorLoaded;
}

bool Ondrix::savePatchColor() {
    noteCall(this, callText("savePatchColor"));
    return true;
}

void Ondrix::resetMIDIassign(bool factorySet, bool corvellSet) {
    noteCall(this, callText("resetMIDIassign", int(factorySet), int(corvellSet)));
}

int Ondrix::loadAutomation() {
    noteCall(this, callText("loadAutomation"));
    return standInAnswers.automationResult;
}

int Ondrix::saveAutomation() {
    noteCall(this, callText("saveAutomation"));
    return 0;
}

void Ondrix::GMReset() {
    noteCall(this, callText("GMReset"));
}

void Ondrix::GSReset() {
    noteCall(this, callText("GSReset"));
}
