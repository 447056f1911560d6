// Melody voices in lanes of AVX2 with FMA, where the processor has them.
#include "instrument/render/melodyLanes.h"
#include "instrument/render/voiceLanePaths.h"

namespace {

// Fitted to the counts of bench_engine's melody cases.
constexpr tMelodyCosts avx2Costs = {
    .group = 40, .groupStep = 165, .leadStep = 5, .alone = 83, .aloneStep = 107};

// One group per filter slope, out of line: one copy of the group's loops, called once per group,
// runs fewer instructions and no slower.
template <int Stages>
[[gnu::noinline]] __attribute__((target("avx2,fma"))) void
melodyGroupAvx2(const tMelodyVoiceJob* const* jobs, int active, float* const* rows, int count) {
    renderMelodyGroup<Stages>(jobs, active, rows, count);
}

} // namespace

__attribute__((target("avx2,fma"))) void renderMelodyLanesAvx2(const tMelodyVoiceJob* jobs, int numJobs,
                                                               int stages, float* out, int count) {
    if (stages == 1)
        renderMelodyLanes(
            jobs, numJobs, out, count, [](int, const tMelodyKind& voices) __attribute__((always_inline)) {
                renderMelodyKind<melodyGroupAvx2<1>>(voices, avx2Costs);
            });
    else
        renderMelodyLanes(
            jobs, numJobs, out, count, [](int, const tMelodyKind& voices) __attribute__((always_inline)) {
                renderMelodyKind<melodyGroupAvx2<2>>(voices, avx2Costs);
            });
}
