// Melody voices in lanes of SSE2: the voices gathered by kind, each kind in the unit of its kind and
// filter slope.
#include "instrument/render/melodyLanesSse2.h"

#include "instrument/render/voiceLanePaths.h"

void renderMelodyLanesSse2(const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out, int count) {
    if (stages == 1)
        renderMelodyLanes(jobs, numJobs, out, count, [](int both, const tMelodyKind& voices) {
            both ? renderMelodyKindSse2<1, true>(voices) : renderMelodyKindSse2<1, false>(voices);
        });
    else
        renderMelodyLanes(jobs, numJobs, out, count, [](int both, const tMelodyKind& voices) {
            both ? renderMelodyKindSse2<2, true>(voices) : renderMelodyKindSse2<2, false>(voices);
        });
}
