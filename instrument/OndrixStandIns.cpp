// Interim bodies of the operations that the audio block drives and that come later: the sequencer
// tick, the arpeggiator and the system-exclusive messages. They do nothing but tell the test hook
// that they were called; the arpeggiator does nothing at all.
#include "instrument/Ondrix.h"

#include "instrument/engineCallHook.h"

void Ondrix::doSeq(int chan, int count) {
    if (tEngineCallHook* hook = engineCallHook()) hook->seq(*this, chan, count);
}

void Ondrix::doArp(int chan, int count) {
    (void)chan;
    (void)count;
}

void Ondrix::executeSysEx(const VstMidiSysexEvent* event) {
    if (tEngineCallHook* hook = engineCallHook(); hook && event) hook->sysEx(*this, *event);
}
