#include "instrument/render/drumDsp.h"

#include "instrument/render/melodyDsp.h"

#include <algorithm>

namespace {

// The 16-bit samples read as -1..1.
constexpr float sampleScale = 1.0f / 32768.0f;

void startRelease(tEnvFollower& env) {
    env.state = envRelease;
    env.position = envTop;
    env.level = 1.0f;
}

} // namespace

void drumEnvProcess(tEnvFollower& env, const tDrumEnvInput& in, int count) {
    if (count < 1) return;
    const float n = static_cast<float>(count);
    if (env.state == envHold && !in.keyHeld) startRelease(env);
    if (env.state == envAttack) {
        if (in.attack > 0.0f && env.position < envTop) {
            const double old = env.position;
            env.position = std::clamp(old + in.attackRate, 0.0, envTop);
            env.step = static_cast<float>((env.position / envTop - old / envTop) / count);
            return;
        }
        // The attack is over: the voice stands at full level, holds there while its key is down or
        // releases from there in this very sub-block. A release that went on with the attack's
        // last rise would overshoot and end above 0, and the voice would be cut off with a click.
        if (in.hold) {
            env.state = envHold;
            env.position = envTop;
            env.level = 1.0f;
            env.step = 0.0f;
            return;
        }
        startRelease(env);
    }
    switch (env.state) {
    case envRelease:
        env.position = std::clamp(env.position - in.releaseRate, 0.0, envTop);
        // Aimed at the curve's value at the new position from where the level stands, so that the
        // rounding of many small steps cannot add up: the release ends at 0.
        env.step = (curveEnvelopeAt(env.position) - env.level) / n;
        return;
    case envHold:
        env.step = 0.0f;
        return;
    default:
        return;
    }
}

float drumVoiceGain(float volume, float ampVelAmount, float u) {
    return 2.0f * volume * volume * sampleScale * velocityFactor(ampVelAmount, u);
}

float drumVoicePan(float slotPan, float chanPan, float midiPan) {
    // The channel's pan shifts like a MIDI pan of 128 times its value: 0.5 is the centre 64.
    return shiftPan(shiftPan(slotPan, 128.0f * chanPan), midiPan);
}
