// Drum voices in lanes of SSE2, which every x86-64 processor has.
#include "instrument/render/drumLanes.h"
#include "instrument/render/voiceLanePaths.h"

void renderDrumLanesSse2(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    renderDrumLanes<false>(jobs, numJobs, sends, count);
}
