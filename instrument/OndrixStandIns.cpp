// Interim bodies of the operations that the audio block drives and that come later: the drum
// renderer and the system-exclusive messages. They do nothing but tell the test hook that they
// were called.
#include "instrument/Ondrix.h"

#include "instrument/engineCallHook.h"

void Ondrix::doProcessDrum(int chan, float** bus, int count, float** chorus, float** reverb) {
    if (tEngineCallHook* hook = engineCallHook()) hook->drum(*this, chan, bus, count, chorus, reverb);
}
