#pragma once

// Voices rendered side by side: the per-sample loop runs a group of voices of one channel in
// the lanes of vector registers, 4 with SSE2 (every x86-64 processor) or 8 with AVX2 and FMA where
// the processor has them. The processor is asked once; a test may force any path it runs, the
// scalar one included.

#include "instrument/render/voiceLoops.h"

enum class tVoiceLanes { scalar, sse2, avx2 };

// The path the renderers take.
tVoiceLanes voiceLanes();
// True when this processor runs the path.
bool voiceLanesSupported(tVoiceLanes lanes);
// Takes the path from now on; false (and no change) when the processor cannot run it. For tests
// and measurements: never while a block renders.
bool forceVoiceLanes(tVoiceLanes lanes);
// "scalar", "SSE2" or "AVX2".
const char* voiceLanesName(tVoiceLanes lanes);
// Asks the processor and chooses the widest path it runs; the first call logs the choice. Called by
// the first instance, never from the audio thread.
void chooseVoiceLanes();

// One voice's loop for a sub-block, as the melody renderer prepared it.
struct tMelodyVoiceJob {
    tMelodyVoiceRun run;
    bool both; // both oscillators mixed, or the first of run.samples alone
    bool ramp; // the coefficients move by run.coefStep
};

// Adds every voice of the list into `out` (count samples, at most 16) in list order, as
// renderMelodyVoiceLoop would one after another: voices of the same oscillators in groups of lanes,
// also of different step counts per output sample, where that costs less than running them alone.
// `stages` is the channel's filter slope (1: one stage, else two).
void renderMelodyVoices(const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out, int count);

// One drum voice's loop for a sub-block, as the drum renderer prepared it.
struct tDrumVoiceJob {
    tPoly* voice;
    tDrumVoiceRun run;
    bool reverse; // the sample is read backwards
    bool sweep;   // the coefficients move by run.coefStep
};

// Adds every drum voice of the list into its pair (and the send buses with `sends`) in list order,
// as renderDrumVoiceLoop would one after another. The jobs' ramps move on as they are read.
void renderDrumVoices(tDrumVoiceJob* jobs, int numJobs, bool sends, int count);
