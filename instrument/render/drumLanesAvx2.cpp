// Drum voices in lanes of AVX2 with FMA, where the processor has them: two samples' cubics in one
// register of eight lanes, and the adds into the buses eight samples at a time.
#include "instrument/render/laneOps.h"
#include "instrument/render/voiceLanePaths.h"

// The rest of the unit compiled for AVX2 as a whole, so that the reads of AVX2 inline into the
// group's loops: everything drumLanes.h defines has internal linkage, and what it uses from
// elsewhere was included above, outside the target.
AVX2_STRETCH_BEGIN
#include "instrument/render/drumLanes.h"
AVX2_STRETCH_END

__attribute__((target("avx2,fma"))) void renderDrumLanesAvx2(tDrumVoiceJob* jobs, int numJobs, bool sends,
                                                             int count) {
    renderDrumLanes<true>(jobs, numJobs, sends, count);
}
