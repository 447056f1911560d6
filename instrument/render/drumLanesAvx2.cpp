// Drum voices in lanes of AVX2 with FMA, where the processor has them: two samples' cubics in one
// register of eight lanes, and the adds into the buses eight samples at a time.
#include "instrument/render/drumLanes.h"
#include "instrument/render/voiceLanePaths.h"

__attribute__((target("avx2,fma"))) void renderDrumLanesAvx2(tDrumVoiceJob* jobs, int numJobs, bool sends,
                                                             int count) {
    renderDrumLanes<true>(jobs, numJobs, sends, count);
}
