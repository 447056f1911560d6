#pragma once

// Melody voices in lanes of SSE2, which every x86-64 processor has. The loops of every group are
// inlined at each place that runs one, which makes this path's code the largest of all: it is cut
// by kind (one oscillator or both) and filter slope into four units, melodyLanesSse2Osc*Stage*.cpp,
// whose functions melodyLanesSse2.cpp calls.

#include "instrument/render/melodyLanes.h"

// The voices of one kind with `Both` oscillators or one, through `Stages` filter stages.
template <int Stages, bool Both> void renderMelodyKindSse2(const tMelodyKind& voices);
template <> void renderMelodyKindSse2<1, false>(const tMelodyKind& voices);
template <> void renderMelodyKindSse2<2, false>(const tMelodyKind& voices);
template <> void renderMelodyKindSse2<1, true>(const tMelodyKind& voices);
template <> void renderMelodyKindSse2<2, true>(const tMelodyKind& voices);

namespace {

// A least-squares fit of the counts that tMelodyCosts describes: SSE2 runs each register of four
// doubles in two halves, so that a group's step costs it nearly three one-voice steps, and a step
// that leaves lanes out adds the choice of every memory.
constexpr tMelodyCosts sse2Costs = {
    .group = 172, .groupStep = 207, .leadStep = 55, .alone = 58, .aloneStep = 75};

// One group, inlined: out of line (or inlined at one place) it ran fewer instructions, but its time
// per voice-sample rose by a quarter in every paired run on an AVX2 machine, inlined at every place
// it did not.
template <int Stages, bool Both, tGroupSteps Steps>
[[gnu::always_inline]] inline void melodyGroupSse2(const tMelodyVoiceJob* const* jobs, int active,
                                                   float* const* rows, float* sum, int count) {
    renderMelodyGroupOf<Stages, Both, false, Steps>(jobs, active, rows, sum, count);
}

// The body of each of the four units. Each place that runs a group knows whether its voices run
// one oscillator step or several, and compiles only those loops.
template <int Stages, bool Both>
[[gnu::always_inline]] inline void renderMelodyKindSse2Here(const tMelodyKind& voices) {
    renderMelodyKind<melodyGroupSse2<Stages, Both, tGroupSteps::one>,
                     melodyGroupSse2<Stages, Both, tGroupSteps::several>>(voices, sse2Costs);
}

} // namespace
