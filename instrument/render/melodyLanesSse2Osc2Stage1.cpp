// Melody voices of both oscillators through one filter stage, in lanes of SSE2.
#include "instrument/render/melodyLanesSse2.h"

template <> void renderMelodyKindSse2<1, true>(const tMelodyKind& voices) {
    renderMelodyKindSse2Here<1, true>(voices);
}
