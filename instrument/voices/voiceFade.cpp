/*
 * Ends a voice before its envelope does, either by a 16-sample fade from its present level or by
 * silencing it at once.
 */
#include "instrument/voices/voiceFade.h"

#include <algorithm>

namespace {

// A fade takes this many samples, whatever the sub-block length.
constexpr float fadeSamples = 16.0f;

} // namespace

void fadeVoiceProcess(tPoly& voice, int count) {
    tEnvFollower& env = voice.ampEnv;
    if (!(voice.flags & tPoly::fading)) {
        voice.flags |= tPoly::fading;
        // The step is worked out once, from the level when the fade starts: a level of 0.8 falls
        // by 0.05 per sample and reaches 0 after 16.
        env.step = -env.level / fadeSamples;
        env.position = envTop;
    }
    // Clamped at 0 so the position never goes negative, whatever the sub-block length.
    env.position = std::max(0.0, env.position - fadeSamples * count);
}

void killVoice(tPoly& voice) {
    voice.velGain = 0.0f;
    voice.flags |= tPoly::fadeRequest;
    voice.ampEnv.state = envRelease;
    voice.ampEnv.position = 0.0;
    voice.ampEnv.level = 0.0f;
    voice.ampEnv.step = 0.0f;
}
