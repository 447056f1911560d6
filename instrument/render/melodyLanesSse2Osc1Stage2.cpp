// Melody voices of one oscillator through two filter stages, in lanes of SSE2.
#include "instrument/render/melodyLanesSse2.h"

template <> void renderMelodyKindSse2<2, false>(const tMelodyKind& voices) {
    renderMelodyKindSse2Here<2, false>(voices);
}
