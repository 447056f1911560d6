#pragma once

// Melody voices in lanes: a group's loops and the choice of groups, for the units of the SSE2 and
// the AVX2 path, each of which compiles them for its processor (see laneOps.h). The AVX2 unit
// includes this file under its target: include nothing here that laneOps.h does not include, or
// a library's inline functions could be compiled for AVX2 and shared with the other units.

#include "instrument/render/laneOps.h"

// The voices of one kind (one oscillator or both) of a sub-block, as the groups take them.
struct tMelodyKind {
    const tMelodyVoiceJob* jobs; // the channel's, which `one` and `several` index
    float (*rows)[maxSubBlock];  // a row per job
    const int* steps;            // oscillator steps per output sample, per job
    const int* one;              // the voices of one step, in list order
    int numOne;
    int* several; // the voices of several steps, in list order (put in order of steps here)
    int numSeveral;
    int count;
    // Set when the kind holds every voice of the list, each of one step: the groups add their
    // voices straight into it in list order, and the rows stay unused.
    float* sum;
};

namespace {

// A group of melody voices in lanes: the oscillators (the second one read only with both), the
// filter, the envelope's level and the velocity factor with their steps.
template <int Stages> struct tMelodyLanes {
    tOscLanes a;
    tOscLanes b;
    tFilterLanes<Stages> filter;
    vd other{}; // with one oscillator, the other one's increment: the voice ends when both are 0
    vf level{}, envStep{}, velFactor{}, velStep{};
};

// The lanes of `active` melody voices (1..4) from their voices and runs; an empty lane reads
// silence. Returns how many of the `count` samples of `steps` oscillator steps each come before
// any lane could pass its sample's end: on those every lane moves forward, no read wraps, no
// increment changes and no voice ends.
template <int Stages, bool Both>
[[gnu::always_inline]] inline int loadMelodyLanes(tMelodyLanes<Stages>& g, const tMelodyVoiceJob* const* jobs,
                                                  int active, int count, int steps) {
    int inside = count;
    // A read wraps once its position's whole part passes the frame count. The reads of n samples
    // come no further than position + (n steps - 1) * increment, a whole step short of the bound
    // tested here, which the additions' rounding never bridges. A lane that stands (an increment
    // of 0) may have stopped, which the reads that look find out. Most sub-blocks stay inside as a
    // whole; the others are worked out and checked.
    const auto within = [&](const tSample* s, double position, float increment) {
        const double frames = static_cast<double>(s->numFrames);
        const double step = static_cast<double>(steps) * increment;
        if (!(increment > 0.0f)) return 0;
        if (position + inside * step < frames) return inside;
        int n = static_cast<int>(std::clamp((frames - position) / step, 0.0, static_cast<double>(inside)));
        while (n > 0 && !(position + n * step < frames))
            --n;
        return n;
    };
    for (int l = 0; l < lanes; ++l) {
        if (l >= active) {
            g.a.set(l, &silentLane, 1.0, 0.0f);
            g.b.set(l, &silentLane, 1.0, 0.0f);
            g.filter.clear(l);
            continue;
        }
        const tMelodyVoiceRun& run = jobs[l]->run;
        const tPoly& v = *run.voice;
        const int i0 = run.oscillators[0];
        const double p0 = oscPosition(v.position[i0]);
        g.a.set(l, run.samples[0], p0, v.increment[i0]);
        inside = within(run.samples[0], p0, v.increment[i0]);
        if constexpr (Both) {
            const int i1 = run.oscillators[1];
            const double p1 = oscPosition(v.position[i1]);
            g.b.set(l, run.samples[1], p1, v.increment[i1]);
            inside = within(run.samples[1], p1, v.increment[i1]);
        } else {
            g.other[l] = v.increment[1 - i0];
        }
        g.filter.set(l, run.coef, run.coefStep, jobs[l]->ramp, v.filterState);
        g.level[l] = v.ampEnv.level;
        g.envStep[l] = v.ampEnv.step;
        g.velFactor[l] = run.velFactor;
        g.velStep[l] = run.velFactorStep;
    }
    return inside;
}

// The lead of a group of `steps` oscillator steps per output sample: its first `lead` steps leave
// out the lanes of fewer steps, on step s a lane of n steps taking part when s >= steps - n, and
// on[s] has the lanes that take part. Empty lanes take part in all.
[[gnu::always_inline]] inline int leadLanes(const tMelodyVoiceJob* const* jobs, int active, int steps,
                                            vl (&on)[maxSubVoices]) {
    int fewest = steps;
    for (int l = 0; l < active; ++l)
        fewest = std::min(fewest, std::clamp(jobs[l]->run.subVoices, 1, steps));
    const int lead = steps - fewest;
    for (int s = 0; s < lead; ++s)
        for (int l = 0; l < lanes; ++l)
            on[s][l] = l >= active || s >= steps - std::clamp(jobs[l]->run.subVoices, 1, steps) ? -1 : 0;
    return lead;
}

// The reads of the sub-block's first `inside` samples as readMelodyLanes takes them, where the group
// knows on loading that no lane reaches its sample's end: nothing is looked for. They step copies of the
// positions, which stay in registers: the stores into m could otherwise be stores into the group's own lanes.
template <int Stages, bool Both, bool Multi, bool Wide>
[[gnu::always_inline]] inline void
readMelodyLanesInside(tMelodyLanes<Stages>& g, int inside, int steps, int lead, const vl (&on)[maxSubVoices],
                      const float* oscMix, vf (&m)[maxSubBlock * maxSubVoices]) {
    bool wrapped = false;
    tOscLanes a = g.a;
    [[maybe_unused]] tOscLanes b = g.b;
    const auto read = [&]<bool Masked>(vf & into, float mix, const vl& mask) __attribute__((always_inline)) {
        if constexpr (Both) {
            vf second;
            if constexpr (Wide) {
                readLanePairWide<Masked, false>(a, b, wrapped, into, second, mask);
            } else {
                into = readLanesPaired<Masked, false>(a, wrapped, mask);
                second = readLanesPaired<Masked, false>(b, wrapped, mask);
            }
            into += (second - into) * mix;
        } else if constexpr (Wide) {
            into = readLanesWide<Masked, false>(a, wrapped, mask);
        } else {
            into = readLanesPaired<Masked, false>(a, wrapped, mask);
        }
    };
    int k = 0;
    // One oscillator of one step: two samples' reads share the eight lanes of AVX2.
    if constexpr (Wide && !Both && !Multi)
        for (; k + 2 <= inside; k += 2)
            readLanePairWide<false, false>(a, a, wrapped, m[k], m[k + 1]);
    for (int i = k * steps; k < inside; ++k) {
        const float mix = oscMix[k];
        int s = 0;
        if constexpr (Multi)
            for (; s < lead; ++s, ++i)
                read.template operator()<true>(m[i], mix, on[s]);
        for (; s < steps; ++s, ++i)
            read.template operator()<false>(m[i], mix, vl{});
    }
    g.a.position = a.position;
    if constexpr (Both) g.b.position = b.position;
}

// The reads of a sub-block, both oscillators mixed or the first alone, `steps` per output sample
// into m. A voice whose oscillators have all stopped has played out: end[l] is the sample on which
// they did (it stays `count` for a voice that sounds through). `Wide`: read in AVX2.
template <int Stages, bool Both, bool Multi, bool Wide>
[[gnu::always_inline]] inline void readMelodyLanes(tMelodyLanes<Stages>& g, int active, int count, int steps,
                                                   int lead, const vl (&on)[maxSubVoices],
                                                   const float* oscMix, vf (&m)[maxSubBlock * maxSubVoices],
                                                   vi& end, int inside) {
    bool mayEnd = true;
    if (inside > 0) readMelodyLanesInside<Stages, Both, Multi, Wide>(g, inside, steps, lead, on, oscMix, m);
    for (int k = inside, i = inside * steps; k < count; ++k) {
        const float mix = oscMix[k];
        int s = 0;
        if constexpr (Multi)
            for (; s < lead; ++s, ++i) {
                if constexpr (Both) {
                    vf second;
                    if constexpr (Wide) {
                        readLanePairWide<true>(g.a, g.b, mayEnd, m[i], second, on[s]);
                    } else {
                        m[i] = readLanesPaired<true>(g.a, mayEnd, on[s]);
                        second = readLanesPaired<true>(g.b, mayEnd, on[s]);
                    }
                    m[i] += (second - m[i]) * mix;
                } else if constexpr (Wide) {
                    m[i] = readLanesWide<true>(g.a, mayEnd, on[s]);
                } else {
                    m[i] = readLanesPaired<true>(g.a, mayEnd, on[s]);
                }
            }
        for (; s < steps; ++s, ++i) {
            if constexpr (Both) {
                vf second;
                if constexpr (Wide) {
                    readLanePairWide(g.a, g.b, mayEnd, m[i], second);
                } else {
                    m[i] = readLanesPaired(g.a, mayEnd);
                    second = readLanesPaired(g.b, mayEnd);
                }
                m[i] += (second - m[i]) * mix;
            } else if constexpr (Wide) {
                m[i] = readLanesWide(g.a, mayEnd);
            } else {
                m[i] = readLanesPaired(g.a, mayEnd);
            }
        }
        if (mayEnd) [[unlikely]] {
            mayEnd = false;
            const auto stopped = (g.a.increment == 0.0) & ((Both ? g.b.increment : g.other) == 0.0);
            for (int l = 0; l < active; ++l)
                if (end[l] == count && stopped[l]) end[l] = k;
        }
    }
}

// The reads through the filter, the filter mix, the envelope and the velocity into each lane's
// output y, silent from the sample on which a voice ended. The filter's memories of a voice that
// ended are kept as they stood after its last sample.
template <int Stages, bool Ramp, bool Multi, bool Wide>
[[gnu::always_inline]] inline void
filterMelodyLanes(tMelodyLanes<Stages>& g, const tMelodyVoiceJob* const* jobs, int active, int count,
                  int steps, int lead, const vl (&on)[maxSubVoices],
                  const vf (&m)[maxSubBlock * maxSubVoices], const float* filterMix, const vi& end,
                  vf (&y)[maxSubBlock]) {
    int firstEnd = count;
    for (int l = 0; l < active; ++l)
        firstEnd = std::min(firstEnd, end[l]);
    // The output of sample k, whose reads begin at m[i].
    const auto sample = [&](int k, int& i) __attribute__((always_inline)) {
        vd f{};
        int s = 0;
        if constexpr (Multi)
            for (; s < lead; ++s, ++i) {
                widenLanes<Wide>(m[i], f);
                g.filter.template run<Ramp, true>(f, on[s]);
            }
        for (; s < steps; ++s, ++i) {
            widenLanes<Wide>(m[i], f);
            g.filter.template run<Ramp>(f);
        }
        const vf filtered = __builtin_convertvector(f, vf);
        const vf value = filtered + (m[i - 1] - 2.0f * filtered) * filterMix[k];
        // max(0, x) keeps x when it is not a number or -0, as x < 0 ? 0 : x does.
        g.level = std::bit_cast<vf>(_mm_max_ps(_mm_setzero_ps(), std::bit_cast<__m128>(g.level + g.envStep)));
        g.velFactor += g.velStep;
        return g.level * g.velFactor * value;
    };
    // Two samples a turn while no lane ends, so that the filter's memories change registers
    // without copies; then sample by sample, each lane that ends keeping its memories.
    int k = 0, i = 0;
    for (; k + 2 <= firstEnd; k += 2) {
        y[k] = sample(k, i);
        y[k + 1] = sample(k + 1, i);
    }
    for (; k < count; ++k) {
        const vf out = sample(k, i);
        if (k >= firstEnd) {
            for (int l = 0; l < active; ++l)
                if (end[l] == k) g.filter.store(l, jobs[l]->run.voice->filterState);
            const vi sounding = vi{k, k, k, k} < end;
            y[k] = sounding ? out : vf{};
        } else {
            y[k] = out;
        }
    }
}

// Each lane back into its voice: the oscillators, and the filter's memories and the envelope's
// level of a voice that goes on; a voice that ended is killed.
template <int Stages, bool Both>
[[gnu::always_inline]] inline void storeMelodyLanes(const tMelodyLanes<Stages>& g,
                                                    const tMelodyVoiceJob* const* jobs, int active, int count,
                                                    const vi& end) {
    for (int l = 0; l < active; ++l) {
        const tMelodyVoiceRun& run = jobs[l]->run;
        tPoly& v = *run.voice;
        const int i0 = run.oscillators[0];
        v.position[i0] = oscPosition(g.a.position[l]);
        v.increment[i0] = g.a.incrementOf(l);
        if constexpr (Both) {
            const int i1 = run.oscillators[1];
            v.position[i1] = oscPosition(g.b.position[l]);
            v.increment[i1] = g.b.incrementOf(l);
        }
        if (end[l] < count) {
            killVoice(v);
        } else {
            g.filter.store(l, v.filterState);
            v.ampEnv.level = g.level[l];
        }
    }
}

// A group of `active` melody voices (1..4), both oscillators or one. The group runs `subVoices`
// oscillator steps per output sample, the most of its voices; a voice of fewer steps takes the
// last of them, so that every voice's last step, whose read and filter output make the sample,
// falls on the group's last. On the steps before its own, a voice stands still: its position, its
// filter's memories and coefficients stay, so that its coefficients ramp once per step of its own
// as in the one-voice loop. Lane l's output goes to rows[l] (count samples), or with `sum` is added
// into it lane after lane. `Wide`: in AVX2.
template <int Stages, bool Both, bool Ramp, bool Multi, bool Wide>
[[gnu::always_inline]] inline void renderMelodyGroup(const tMelodyVoiceJob* const* jobs, int active,
                                                     int subVoices, float* const* rows, float* sum,
                                                     int count) {
    tMelodyLanes<Stages> g;
    const int steps = Multi ? subVoices : 1;
    const int inside = loadMelodyLanes<Stages, Both>(g, jobs, active, count, steps);
    // Two passes: the reads of the whole sub-block first, then the filter and the output. Each pass
    // keeps its samples independent of each other but for the positions and the filter's memories,
    // so the processor overlaps many of them; in one pass the long chain from the read through the
    // filter to the output of every sample held it back.
    int lead = 0;
    vl on[maxSubVoices];
    if constexpr (Multi) lead = leadLanes(jobs, active, steps, on);
    vf m[maxSubBlock * maxSubVoices];
    // One may start played out.
    vi end{count, count, count, count};
    readMelodyLanes<Stages, Both, Multi, Wide>(g, active, count, steps, lead, on, jobs[0]->run.oscMix, m, end,
                                               inside);
    vf y[maxSubBlock];
    filterMelodyLanes<Stages, Ramp, Multi, Wide>(g, jobs, active, count, steps, lead, on, m,
                                                 jobs[0]->run.filterMix, end, y);
    if (sum) {
        lanesIntoSum(y, count, active, sum);
    } else {
        float spare[maxSubBlock];
        float* const laneRows[lanes] = {rows[0], active > 1 ? rows[1] : spare, active > 2 ? rows[2] : spare,
                                        active > 3 ? rows[3] : spare};
        lanesToRows(y, count, laneRows);
    }
    storeMelodyLanes<Stages, Both>(g, jobs, active, count, end);
}

template <int Stages, bool Both, bool Multi, bool Wide>
[[gnu::always_inline]] inline void renderMelodyGroup(const tMelodyVoiceJob* const* jobs, int active,
                                                     int subVoices, float* const* rows, float* sum,
                                                     int count) {
    bool ramp = false;
    for (int l = 0; l < active; ++l)
        ramp = ramp || jobs[l]->ramp;
    if (ramp)
        renderMelodyGroup<Stages, Both, true, Multi, Wide>(jobs, active, subVoices, rows, sum, count);
    else
        renderMelodyGroup<Stages, Both, false, Multi, Wide>(jobs, active, subVoices, rows, sum, count);
}

// What the caller knows of a group's oscillator steps per output sample: nothing, that every voice
// runs one, or that every voice runs several. Where it knows, the loops of the other case are not
// compiled at that place: inlined at every place, they would double the unit's size and build time.
enum class tGroupSteps { any, one, several };

// A group of 1..4 voices of the same oscillators into their rows (or added into `sum`): one alone
// in the one-voice loop.
template <int Stages, bool Both, bool Wide, tGroupSteps Steps = tGroupSteps::any>
[[gnu::always_inline]] inline void renderMelodyGroupOf(const tMelodyVoiceJob* const* jobs, int active,
                                                       float* const* rows, float* sum, int count) {
    // A voice alone runs faster in the one-voice loop than in a register of mostly empty lanes.
    if (active == 1) {
        const tMelodyVoiceJob& job = *jobs[0];
        float* const into = sum ? sum : rows[0];
        if (!sum) std::fill_n(rows[0], count, 0.0f);
        renderMelodyVoiceLoop(job.run, job.both, Stages, job.ramp, into, count);
        return;
    }
    int subVoices = 1;
    if constexpr (Steps != tGroupSteps::one)
        for (int l = 0; l < active; ++l)
            subVoices = std::max(subVoices, std::clamp(jobs[l]->run.subVoices, 1, maxSubVoices));
    if constexpr (Steps == tGroupSteps::one)
        renderMelodyGroup<Stages, Both, false, Wide>(jobs, active, 1, rows, sum, count);
    else if constexpr (Steps == tGroupSteps::several)
        renderMelodyGroup<Stages, Both, true, Wide>(jobs, active, subVoices, rows, sum, count);
    else if (subVoices == 1)
        renderMelodyGroup<Stages, Both, false, Wide>(jobs, active, 1, rows, sum, count);
    else
        renderMelodyGroup<Stages, Both, true, Wide>(jobs, active, subVoices, rows, sum, count);
}

// A group of either oscillators.
template <int Stages, bool Wide>
[[gnu::always_inline]] inline void renderMelodyGroup(const tMelodyVoiceJob* const* jobs, int active,
                                                     float* const* rows, float* sum, int count) {
    if (jobs[0]->both)
        renderMelodyGroupOf<Stages, true, Wide>(jobs, active, rows, sum, count);
    else
        renderMelodyGroupOf<Stages, false, Wide>(jobs, active, rows, sum, count);
}

// What running voices costs per output sample of a channel, in instructions (callgrind): a group
// of lanes, once and per oscillator step it runs, and over that per step that leaves lanes out; the
// one-voice loop, once and per step. A path's figures come from counts of its groups as
// bench_engine's melody voices run them (two oscillators, one filter stage): groups of two to four
// voices of one to eight steps, of one count or of two counts one to six steps apart, and voices
// alone of one to eight steps. A group whose counts differ pays about the same whichever lanes stand
// still and how many: a fixed part and a little per step that leaves them out, which a fit spreads
// over those steps. With one oscillator every step costs less, a group's by about 35 to 40 %, a
// voice alone's by half.
struct tMelodyCosts {
    int group;
    int groupStep;
    int leadStep;
    int alone;
    int aloneStep;
};

// Renders a group of 1..4 voices (one alone in the one-voice loop) into their rows, or adds them
// into `sum` lane after lane.
using tMelodyGroup = void (*)(const tMelodyVoiceJob* const* jobs, int active, float* const* rows, float* sum,
                              int count);

// The voices of one kind (one oscillator or both) rendered into rows of their own. Voices of one
// step per output sample go in groups of four in list order, the one to three left over together
// or each alone, whichever costs less. Voices of several steps are taken from the most steps to the
// fewest and cut into groups of one to four so that the whole costs least: a group runs the steps
// of its first voice for all, which pays while the counts lie close, and spares the voices that a
// group of their own count would leave alone. GroupOne renders the groups of one step, GroupSeveral
// the others.
template <tMelodyGroup GroupOne, tMelodyGroup GroupSeveral>
[[gnu::always_inline]] inline void renderMelodyKind(const tMelodyKind& voices, const tMelodyCosts& costs) {
    const tMelodyVoiceJob* const jobs = voices.jobs;
    float(*const rows)[maxSubBlock] = voices.rows;
    const int* const steps = voices.steps;
    const int count = voices.count;
    // Inlined, as everything a path compiles for its own processor.
    const auto render = [&]<tMelodyGroup Group>(const int* chosen, int n) __attribute__((always_inline)) {
        const tMelodyVoiceJob* group[lanes] = {};
        float* groupRows[lanes] = {};
        for (int l = 0; l < n; ++l) {
            group[l] = jobs + chosen[l];
            if (!voices.sum) groupRows[l] = rows[chosen[l]];
        }
        Group(group, n, groupRows, voices.sum, count);
    };
    // Voices of one step in groups of four; the last few alone where that costs less.
    const int whole = voices.numOne / lanes * lanes;
    for (int i = 0; i < whole; i += lanes)
        render.template operator()<GroupOne>(voices.one + i, lanes);
    const int rest = voices.numOne - whole;
    if (rest * (costs.alone + costs.aloneStep) <= costs.group + costs.groupStep) {
        for (int i = whole; i < voices.numOne; ++i)
            render.template operator()<GroupOne>(voices.one + i, 1);
    } else if (rest > 0) {
        render.template operator()<GroupOne>(voices.one + whole, rest);
    }
    const int n = voices.numSeveral;
    if (n == 0) return;
    // From the most steps to the fewest, each count in list order.
    int* const byStep = voices.several;
    for (int i = 1; i < n; ++i) {
        const int j = byStep[i];
        int k = i;
        for (; k > 0 && steps[byStep[k - 1]] < steps[j]; --k)
            byStep[k] = byStep[k - 1];
        byStep[k] = j;
    }
    // The cheapest cut into runs of one to four as they stand: best[i] for the first i voices, its
    // last run cut[i] long.
    int best[maxChanVoices + 1];
    int cut[maxChanVoices + 1];
    best[0] = 0;
    for (int i = 1; i <= n; ++i) {
        best[i] = INT32_MAX;
        for (int size = 1; size <= std::min(lanes, i); ++size) {
            const int most = steps[byStep[i - size]];
            const int fewest = steps[byStep[i - 1]];
            const int cost = size == 1
                                 ? costs.alone + most * costs.aloneStep
                                 : costs.group + most * costs.groupStep + (most - fewest) * costs.leadStep;
            if (best[i - size] + cost < best[i]) {
                best[i] = best[i - size] + cost;
                cut[i] = size;
            }
        }
    }
    for (int i = n; i > 0; i -= cut[i])
        render.template operator()<GroupSeveral>(byStep + i - cut[i], cut[i]);
}

// The voices gathered by kind, each kind rendered by renderKind(kind, voices) into rows of their
// own, then added into `out` in list order. When every voice is of one kind and one step, the
// groups take them in list order and add them into `out` themselves.
template <typename RenderKind>
[[gnu::always_inline]] inline void renderMelodyLanes(const tMelodyVoiceJob* jobs, int numJobs, float* out,
                                                     int count, RenderKind renderKind) {
    float rows[maxChanVoices][maxSubBlock];
    int steps[maxChanVoices];
    int one[2][maxChanVoices];
    int several[2][maxChanVoices];
    int numOne[2] = {};
    int numSeveral[2] = {};
    for (int j = 0; j < numJobs; ++j) {
        steps[j] = std::clamp(jobs[j].run.subVoices, 1, maxSubVoices);
        const int kind = jobs[j].both ? 1 : 0;
        if (steps[j] == 1)
            one[kind][numOne[kind]++] = j;
        else
            several[kind][numSeveral[kind]++] = j;
    }
    for (int kind = 0; kind < 2; ++kind)
        if (numOne[kind] == numJobs) {
            renderKind(kind, tMelodyKind{.jobs = jobs,
                                         .rows = rows,
                                         .steps = steps,
                                         .one = one[kind],
                                         .numOne = numJobs,
                                         .several = several[kind],
                                         .numSeveral = 0,
                                         .count = count,
                                         .sum = out});
            return;
        }
    for (int kind = 0; kind < 2; ++kind)
        renderKind(kind, tMelodyKind{.jobs = jobs,
                                     .rows = rows,
                                     .steps = steps,
                                     .one = one[kind],
                                     .numOne = numOne[kind],
                                     .several = several[kind],
                                     .numSeveral = numSeveral[kind],
                                     .count = count,
                                     .sum = nullptr});
    for (int j = 0; j < numJobs; ++j)
        for (int k = 0; k < count; ++k)
            out[k] += rows[j][k];
}

} // namespace
