// Engine operations whose real bodies come with the tuning scales, the controller map and the MIDI
// interpreter. Each notes its call and does nothing else.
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

void Ondrix::setTuningScale(int n) {
    noteCall(this, callText("setTuningScale", n));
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
