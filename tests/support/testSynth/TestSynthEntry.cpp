// The test synthesizer's entry: the plain instrument, without an editor.
#include "platform/vst24/vstEntry.h"
#include "tests/support/testSynth/TestSynth.h"

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    return new TestSynth(hostCallback);
}
