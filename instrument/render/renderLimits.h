#pragma once

// The bounds of the renderers' inner loops, shared by the channel renderers and the voice paths.

// A block is rendered in sub-blocks of at most this many samples, the grain of event timing and of
// every slew: envelopes, pitch, filters and the mix are worked out once per sub-block and move in
// ramps through it.
inline constexpr int maxSubBlock = 16;
// The most oscillator steps a melody voice takes per output sample.
inline constexpr int maxSubVoices = 16;
