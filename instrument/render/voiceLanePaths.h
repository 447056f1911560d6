#pragma once

// The entries of the lane paths, each in a unit of its own so that no unit holds the loops of
// every path: the SSE2 paths run on every x86-64 processor, the AVX2 ones only where voiceLanes()
// chose them. They take what renderMelodyVoices and renderDrumVoices take, already checked.

#include "instrument/render/voiceLanes.h"

void renderMelodyLanesSse2(const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out, int count);
__attribute__((target("avx2,fma"))) void renderMelodyLanesAvx2(const tMelodyVoiceJob* jobs, int numJobs,
                                                               int stages, float* out, int count);
void renderDrumLanesSse2(tDrumVoiceJob* jobs, int numJobs, bool sends, int count);
__attribute__((target("avx2,fma"))) void renderDrumLanesAvx2(tDrumVoiceJob* jobs, int numJobs, bool sends,
                                                             int count);
