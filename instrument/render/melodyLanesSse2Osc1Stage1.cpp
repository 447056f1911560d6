// Melody voices of one oscillator through one filter stage, in lanes of SSE2.
#include "instrument/render/melodyLanesSse2.h"

template <> void renderMelodyKindSse2<1, false>(const tMelodyKind& voices) {
    renderMelodyKindSse2Here<1, false>(voices);
}
