// Melody voices in lanes of AVX2 with FMA, where the processor has them.
#include "instrument/render/laneOps.h"
#include "instrument/render/voiceLanePaths.h"

// The rest of the unit compiled for AVX2 as a whole, so that the reads of AVX2 inline into the
// groups' loops: everything melodyLanes.h defines has internal linkage, and what it uses from
// elsewhere was included above, outside the target.
AVX2_STRETCH_BEGIN
#include "instrument/render/melodyLanes.h"

namespace {

// Fitted to the counts of bench_engine's melody cases before the reads became 16-bit multiply-adds
// and the one-voice loop ran in passes. Today's counts fit a group at 124 + 86 per step (14 per step
// that leaves lanes out) and a voice alone at 58 + 75 per step: with those, two voices of counts far
// apart (8 and 3, 6 and 2) go in one group, which runs fewer instructions but took 10 to 20 % longer
// than each alone in paired runs, while four voices together still ran faster. So these stand.
constexpr tMelodyCosts avx2Costs = {
    .group = 40, .groupStep = 165, .leadStep = 5, .alone = 83, .aloneStep = 107};

// One group per filter slope, out of line: one copy of the group's loops, called once per group,
// runs fewer instructions and no slower.
template <int Stages>
[[gnu::noinline]] __attribute__((target("avx2,fma"))) void
melodyGroupAvx2(const tMelodyVoiceJob* const* jobs, int active, float* const* rows, float* sum, int count) {
    renderMelodyGroup<Stages, true>(jobs, active, rows, sum, count);
}

// The voices of a channel in groups through `Stages` filter stages.
template <int Stages>
[[gnu::always_inline]] inline void renderMelodyLanesOf(const tMelodyVoiceJob* jobs, int numJobs, float* out,
                                                       int count) {
    renderMelodyLanes(
        jobs, numJobs, out, count, [](int, const tMelodyKind& voices) __attribute__((always_inline)) {
            renderMelodyKind<melodyGroupAvx2<Stages>, melodyGroupAvx2<Stages>>(voices, avx2Costs);
        });
}

} // namespace

AVX2_STRETCH_END

__attribute__((target("avx2,fma"))) void renderMelodyLanesAvx2(const tMelodyVoiceJob* jobs, int numJobs,
                                                               int stages, float* out, int count) {
    if (stages == 1)
        renderMelodyLanesOf<1>(jobs, numJobs, out, count);
    else
        renderMelodyLanesOf<2>(jobs, numJobs, out, count);
}
