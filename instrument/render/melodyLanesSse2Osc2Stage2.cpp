// Melody voices of both oscillators through two filter stages, in lanes of SSE2.
#include "instrument/render/melodyLanesSse2.h"

template <> void renderMelodyKindSse2<2, true>(const tMelodyKind& voices) {
    renderMelodyKindSse2Here<2, true>(voices);
}
