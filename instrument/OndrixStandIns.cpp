// Interim bodies of the operations that the audio block drives and that come later: the sequencer
// tick, the melody renderer and the system-exclusive messages. They do nothing but tell the test
// hook that they were called.
#include "instrument/Ondrix.h"

#include "instrument/engineCallHook.h"

void Ondrix::doSeq(int chan, int count) {
    if (tEngineCallHook* hook = engineCallHook()) hook->seq(*this, chan, count);
}

void Ondrix::doProcessMelody(int chan, float** bus, int count, float** chorus, float** reverb) {
    if (tEngineCallHook* hook = engineCallHook()) hook->melody(*this, chan, bus, count, chorus, reverb);
}

void Ondrix::executeSysEx(const VstMidiSysexEvent* event) {
    if (tEngineCallHook* hook = engineCallHook(); hook && event) hook->sysEx(*this, *event);
}
