// The entry of the test synthesizer's skinned variant.
#include "platform/vst24/vstEntry.h"
#include "tests/support/testSynth/SkinnedTestSynth.h"

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    return SkinnedTestSynth::build(hostCallback);
}
