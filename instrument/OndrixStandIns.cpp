// Interim bodies of the operations that the audio block drives and that come later: the sequencer
// tick and the arpeggiator. The tick does nothing but tell the test hook that it was called; the
// arpeggiator does nothing at all.
#include "instrument/Ondrix.h"

#include "instrument/engineCallHook.h"

void Ondrix::doSeq(int chan, int count) {
    if (tEngineCallHook* hook = engineCallHook()) hook->seq(*this, chan, count);
}

void Ondrix::doArp(int chan, int count) {
    (void)chan;
    (void)count;
}
