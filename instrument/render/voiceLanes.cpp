// The choice of the voice path, and the renderers' calls into it. The paths' loops are in units of
// their own: melodyLanesSse2.cpp, melodyLanesAvx2.cpp, drumLanesSse2.cpp, drumLanesAvx2.cpp, and
// the one-voice loops of voiceLoops.cpp.
#include "instrument/render/voiceLanes.h"

#include "framework/core/kavoLog.h"
#include "instrument/render/renderLimits.h"
#include "instrument/render/voiceLanePaths.h"

#include <atomic>

namespace {

std::atomic<tVoiceLanes> lanesInUse{tVoiceLanes::sse2};

bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

} // namespace

tVoiceLanes voiceLanes() {
    return lanesInUse.load(std::memory_order_relaxed);
}

bool voiceLanesSupported(tVoiceLanes lanes) {
    return lanes != tVoiceLanes::avx2 || cpuHasAvx2();
}

bool forceVoiceLanes(tVoiceLanes lanes) {
    if (!voiceLanesSupported(lanes)) return false;
    lanesInUse.store(lanes, std::memory_order_relaxed);
    return true;
}

const char* voiceLanesName(tVoiceLanes lanes) {
    switch (lanes) {
    case tVoiceLanes::scalar:
        return "scalar";
    case tVoiceLanes::sse2:
        return "SSE2";
    case tVoiceLanes::avx2:
        return "AVX2";
    }
    return "scalar";
}

void chooseVoiceLanes() {
    static const tVoiceLanes chosen = [] {
        const tVoiceLanes lanes = cpuHasAvx2() ? tVoiceLanes::avx2 : tVoiceLanes::sse2;
        __log(1, false, "Voices rendered in %s lanes", voiceLanesName(lanes));
        return lanes;
    }();
    lanesInUse.store(chosen, std::memory_order_relaxed);
}

void renderMelodyVoices(const tMelodyVoiceJob* jobs, int numJobs, int stages, float* out, int count) {
    if (numJobs <= 0 || count < 1 || count > maxSubBlock) return;
    // A voice alone takes the one-voice loop on every path; straight into the channel's buffer, it
    // spares the lanes' rows and their sorting (a light song's channels mostly hold one voice).
    if (numJobs == 1) {
        renderMelodyVoiceLoop(jobs[0].run, jobs[0].both, stages, jobs[0].ramp, out, count);
        return;
    }
    switch (voiceLanes()) {
    case tVoiceLanes::avx2:
        renderMelodyLanesAvx2(jobs, numJobs, stages, out, count);
        return;
    case tVoiceLanes::sse2:
        renderMelodyLanesSse2(jobs, numJobs, stages, out, count);
        return;
    case tVoiceLanes::scalar:
        break;
    }
    for (int i = 0; i < numJobs; ++i)
        renderMelodyVoiceLoop(jobs[i].run, jobs[i].both, stages, jobs[i].ramp, out, count);
}

void renderDrumVoices(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    if (numJobs <= 0 || count < 1 || count > maxSubBlock) return;
    switch (voiceLanes()) {
    case tVoiceLanes::avx2:
        renderDrumLanesAvx2(jobs, numJobs, sends, count);
        return;
    case tVoiceLanes::sse2:
        renderDrumLanesSse2(jobs, numJobs, sends, count);
        return;
    case tVoiceLanes::scalar:
        break;
    }
    for (int i = 0; i < numJobs; ++i)
        renderDrumVoiceLoop(*jobs[i].voice, jobs[i].run, jobs[i].reverse, sends, jobs[i].sweep, count);
}
