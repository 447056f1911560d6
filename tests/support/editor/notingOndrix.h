#pragma once

// An Ondrix that notes, before doing it, every engine operation through which the editor's
// controls change the instance: parameter writes, typed values, tempo, MIDI events, the panic and
// GM reset, meters, channel and program names, voice counts. The notes go to the process-wide call
// record (tests/support/callRecord.h) as call texts (callText.h), so a test sees what the editor
// asked for and in which order; the engine's own inner calls of these operations are noted too.
//
//     tEditorHarness ed(&notingOndrixEntry);
//     clearNotedCalls();
//     ed.click(tagPanic, 1.0f);
//     EXPECT_EQ(notedEngineCalls("panic"), std::vector<std::string>{"panic()"});

#include "instrument/Ondrix.h"

#include <string>
#include <vector>

class tNotingOndrix : public Ondrix {
public:
    using Ondrix::Ondrix;

    void setParam(int index, float value) override;
    void setParamAutomated(int index, float value) override;
    void setParamDirectInput(int index, const char* text) override;
    void prmSetBPM(float bpm) override;
    void prmSetBPMSync(bool on) override;
    using Ondrix::executeEvent;
    void executeEvent(int ch, int type, int data1, int data2) override;
    void panic() override;
    void GMReset() override;
    void resetMasterLevels() override;
    void allNotesOff(int ch, float meterValue) override;
    void setChanName(int ch, const char* name) override;
    void updateVoices(bool rebuild) override;
    void setProgramName(const char* name) override;
};

// The entry point that builds one.
AEffect* notingOndrixEntry(audioMasterCallback hostCallback);

// The noted calls of every instance, in order; with names given, only calls of those names.
std::vector<std::string> notedEngineCalls(std::initializer_list<const char*> names = {});
inline std::vector<std::string> notedEngineCalls(const char* name) {
    return notedEngineCalls({name});
}
