// Interim bodies of the operations that the audio block drives and that come later: the sequencer
// tick, the drum renderer and the arpeggiator. The first two do nothing but tell the test hook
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

void Ondrix::doProcessDrum(int chan, float** bus, int count, float** chorus, float** reverb) {
    if (tEngineCallHook* hook = engineCallHook()) hook->drum(*this, chan, bus, count, chorus, reverb);
}
