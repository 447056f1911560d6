#pragma once

// Drum voices in lanes: a group's loops and the adds into the buses, for the units of the SSE2 and
// the AVX2 path, each of which compiles them for its processor (see laneOps.h). The AVX2 unit
// includes this file under its target: include nothing here that laneOps.h does not include, or
// a library's inline functions could be compiled for AVX2 and shared with the other units.

#include "instrument/render/laneOps.h"

namespace {

// Adds the first `active` lanes of an output into their buses, lane after lane at each group of
// four samples, so that every sample of a bus takes its lanes in their order, as adding one row
// after another would: the lanes are turned into rows of four samples in registers and added
// there. A bus that every lane shares is loaded and stored once per four samples. `count` is a
// multiple of 4.
[[gnu::always_inline]] inline void addDrumLanes(const vf (&y)[maxSubBlock], int count, int active,
                                                float* const (&bus)[lanes]) {
    bool shared = true;
    for (int l = 1; l < active; ++l)
        shared = shared && bus[l] == bus[0];
    for (int k = 0; k < count; k += 4) {
        __m128 r[lanes] = {std::bit_cast<__m128>(y[k]), std::bit_cast<__m128>(y[k + 1]),
                           std::bit_cast<__m128>(y[k + 2]), std::bit_cast<__m128>(y[k + 3])};
        _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
        if (shared) {
            __m128 sum = _mm_loadu_ps(bus[0] + k);
            for (int l = 0; l < active; ++l)
                sum = _mm_add_ps(sum, r[l]);
            _mm_storeu_ps(bus[0] + k, sum);
        } else {
            for (int l = 0; l < active; ++l)
                _mm_storeu_ps(bus[l] + k, _mm_add_ps(_mm_loadu_ps(bus[l] + k), r[l]));
        }
    }
}

// Adds eight samples into a bus. Vectors of eight lanes go by reference: passed by value they would
// cross an interface without AVX.
[[gnu::always_inline]] inline void addEight(float* to, const vf8& r) {
    vf8 sum;
    std::memcpy(&sum, to, sizeof sum);
    sum += r;
    std::memcpy(to, &sum, sizeof sum);
}

// addDrumLanes eight samples at a time, for eight lanes (AVX2): samples k..k+3 and k+4..k+7 turned
// side by side in the two halves of a register. `count` is a multiple of 8.
[[gnu::always_inline]] inline void addDrumLanes8(const vf (&y)[maxSubBlock], int count, int active,
                                                 float* const (&bus)[lanes]) {
    bool shared = true;
    for (int l = 1; l < active; ++l)
        shared = shared && bus[l] == bus[0];
    for (int k = 0; k < count; k += 8) {
        // Named values rather than arrays, which the compiler would keep in memory.
        const vf8 a0 = __builtin_shufflevector(y[k], y[k + 4], 0, 1, 2, 3, 4, 5, 6, 7);
        const vf8 a1 = __builtin_shufflevector(y[k + 1], y[k + 5], 0, 1, 2, 3, 4, 5, 6, 7);
        const vf8 a2 = __builtin_shufflevector(y[k + 2], y[k + 6], 0, 1, 2, 3, 4, 5, 6, 7);
        const vf8 a3 = __builtin_shufflevector(y[k + 3], y[k + 7], 0, 1, 2, 3, 4, 5, 6, 7);
        const vf8 t0 = __builtin_shufflevector(a0, a1, 0, 8, 1, 9, 4, 12, 5, 13);
        const vf8 t1 = __builtin_shufflevector(a0, a1, 2, 10, 3, 11, 6, 14, 7, 15);
        const vf8 t2 = __builtin_shufflevector(a2, a3, 0, 8, 1, 9, 4, 12, 5, 13);
        const vf8 t3 = __builtin_shufflevector(a2, a3, 2, 10, 3, 11, 6, 14, 7, 15);
        const vf8 r0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
        const vf8 r1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
        const vf8 r2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
        const vf8 r3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
        if (shared) {
            vf8 sum;
            std::memcpy(&sum, bus[0] + k, sizeof sum);
            sum += r0;
            if (active > 1) sum += r1;
            if (active > 2) sum += r2;
            if (active > 3) sum += r3;
            std::memcpy(bus[0] + k, &sum, sizeof sum);
        } else {
            addEight(bus[0] + k, r0);
            if (active > 1) addEight(bus[1] + k, r1);
            if (active > 2) addEight(bus[2] + k, r2);
            if (active > 3) addEight(bus[3] + k, r3);
        }
    }
}

// A group of drum voices in lanes: the oscillator, the filter, and the ramps of the envelope's
// level, the gain, the pan and the send levels.
struct tDrumLanes {
    tOscLanes osc;
    tFilterLanes<2> filter;
    bool sweep = false;
    // Every lane moves forward and stays inside its sample through the sub-block: its reads need
    // no look at its end.
    bool inside = false;
    vf level{}, levelStep{}, gain{}, gainStep{}, pan{}, panStep{};
    vf send[2]{}, sendStep[2]{};
};

// What an empty lane's values come from: a voice and a run of zeros.
const tPoly emptyVoice{};
const tDrumVoiceJob emptyJob{};

// The first four values after each lane's `row` turned into vectors of lanes: out[j][l] =
// row(l)[j].
template <typename Row> [[gnu::always_inline]] inline void floatsToLanes(Row row, vf* out) {
    __m128 r0 = _mm_loadu_ps(row(0)), r1 = _mm_loadu_ps(row(1)), r2 = _mm_loadu_ps(row(2)),
           r3 = _mm_loadu_ps(row(3));
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    out[0] = std::bit_cast<vf>(r0);
    out[1] = std::bit_cast<vf>(r1);
    out[2] = std::bit_cast<vf>(r2);
    out[3] = std::bit_cast<vf>(r3);
}
template <typename Row> [[gnu::always_inline]] inline void doublesToLanes(Row row, vd* out) {
    vd r0, r1, r2, r3;
    std::memcpy(&r0, row(0), sizeof r0);
    std::memcpy(&r1, row(1), sizeof r1);
    std::memcpy(&r2, row(2), sizeof r2);
    std::memcpy(&r3, row(3), sizeof r3);
    const vd t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
    const vd t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    const vd t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
    const vd t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    out[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    out[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    out[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}
// The two values after each lane's `row`.
template <typename Row> [[gnu::always_inline]] inline void doublePairsToLanes(Row row, vd* out) {
    typedef double vd2 __attribute__((vector_size(16)));
    vd2 r0, r1, r2, r3;
    std::memcpy(&r0, row(0), sizeof r0);
    std::memcpy(&r1, row(1), sizeof r1);
    std::memcpy(&r2, row(2), sizeof r2);
    std::memcpy(&r3, row(3), sizeof r3);
    out[0] = __builtin_shufflevector(__builtin_shufflevector(r0, r1, 0, 2),
                                     __builtin_shufflevector(r2, r3, 0, 2), 0, 1, 2, 3);
    out[1] = __builtin_shufflevector(__builtin_shufflevector(r0, r1, 1, 3),
                                     __builtin_shufflevector(r2, r3, 1, 3), 0, 1, 2, 3);
}

// The lanes of `active` drum voices (1..4) from their voices and runs; an empty lane reads silence.
// The values come from each voice's record and run as rows, turned into lanes four at a time.
template <bool Sends, bool Wide>
[[gnu::always_inline]] inline void loadDrumLanes(tDrumLanes& g, const tDrumVoiceJob* jobs, int active,
                                                 int count) {
    static_assert(offsetof(tDrumVoiceRun, panStep) == offsetof(tDrumVoiceRun, gain) + 3 * sizeof(float));
    static_assert(offsetof(tDrumVoiceRun, sendStep) == offsetof(tDrumVoiceRun, send) + 2 * sizeof(float));
    static_assert(offsetof(tEnvFollower, step) == offsetof(tEnvFollower, level) + sizeof(float) &&
                  offsetof(tEnvFollower, level) + 4 * sizeof(float) <= sizeof(tEnvFollower));
    static_assert(numFilterCoefs == 6 && numFilterStates == 4);
    const tDrumVoiceJob* job[lanes];
    const tPoly* voice[lanes];
    bool sweep = false;
    bool inside = true;
    for (int l = 0; l < lanes; ++l) {
        if (l >= active) {
            g.osc.set(l, &silentLane, 1.0, 0.0f);
            job[l] = &emptyJob;
            voice[l] = &emptyVoice;
            continue;
        }
        job[l] = jobs + l;
        voice[l] = jobs[l].voice;
        sweep = sweep || jobs[l].sweep;
        const tPoly& v = *jobs[l].voice;
        const double position = oscPosition(v.position[0]);
        const float increment = v.increment[0];
        g.osc.set(l, v.sample[0], position, increment);
        // A read wraps once its position's whole part passes the frame count. This sub-block's
        // reads come no further than position + (count - 1) * increment, a whole step short of the
        // bound tested here, which the additions' rounding never bridges. A lane that stands (an
        // increment of 0) stops on its first read, so it takes the reads that look.
        inside =
            inside && increment > 0.0f &&
            position + count * static_cast<double>(increment) < static_cast<double>(v.sample[0]->numFrames);
    }
    g.sweep = sweep;
    g.inside = inside;
    tFilterLanes<2>& filter = g.filter;
    // The coefficients' steps only when some lane's filter moves: the loop reads them then alone.
    const auto steps = [&](int l) { return job[l]->sweep ? job[l]->run.coefStep : emptyJob.run.coefStep; };
    if constexpr (Wide) {
        doublesToLanes([&](int l) { return job[l]->run.coef; }, filter.coef);
        doublePairsToLanes([&](int l) { return job[l]->run.coef + 4; }, filter.coef + 4);
        if (sweep) {
            doublesToLanes(steps, filter.coefStep);
            doublePairsToLanes([&](int l) { return steps(l) + 4; }, filter.coefStep + 4);
        }
        doublesToLanes([&](int l) { return voice[l]->filterState; }, filter.state);
    } else {
        // Doubles take two registers each in SSE2, where turning them costs more than placing them.
        for (int l = 0; l < lanes; ++l) {
            for (int j = 0; j < numFilterCoefs; ++j)
                filter.coef[j][l] = job[l]->run.coef[j];
            if (sweep)
                for (int j = 0; j < numFilterCoefs; ++j)
                    filter.coefStep[j][l] = steps(l)[j];
            for (int j = 0; j < numFilterStates; ++j)
                filter.state[j][l] = voice[l]->filterState[j];
        }
    }
    vf values[4];
    floatsToLanes([&](int l) { return &voice[l]->ampEnv.level; }, values);
    g.level = values[0];
    g.levelStep = values[1];
    floatsToLanes([&](int l) { return &job[l]->run.gain; }, values);
    g.gain = values[0];
    g.gainStep = values[1];
    g.pan = values[2];
    g.panStep = values[3];
    if constexpr (Sends) {
        floatsToLanes([&](int l) { return job[l]->run.send; }, values);
        g.send[0] = values[0];
        g.send[1] = values[1];
        g.sendStep[0] = values[2];
        g.sendStep[1] = values[3];
    }
}

// The reads of a sub-block into o, forward in lanes unless a lane reads backwards. A lane whose
// sample has been played through reads nothing more: end[l] is the sample it ended on (it stays
// `count` for a lane that sounds through). With `inside` (forward only) no lane reaches its end.
template <bool Forward, bool Wide>
[[gnu::always_inline]] inline void readDrumLanes(tOscLanes& osc, const tDrumVoiceJob* jobs, int active,
                                                 int count, bool inside, vf (&o)[maxSubBlock], vi& end) {
    bool mayEnd = true;
    if constexpr (Forward)
        if (inside) {
            // Most sub-blocks: no end to look for, so the reads go two at a time with eight lanes.
            // They step a copy, which stays in registers: the stores into o could otherwise be
            // stores into the group's own lanes.
            tOscLanes lane = osc;
            int k = 0;
            if constexpr (Wide)
                for (; k + 2 <= count; k += 2)
                    readLanePairWide<false, false>(lane, lane, mayEnd, o[k], o[k + 1]);
            for (; k < count; ++k)
                if constexpr (Wide)
                    o[k] = readLanesWide<false, false>(lane, mayEnd);
                else
                    o[k] = readLanesPaired<false, false>(lane, mayEnd);
            osc.position = lane.position;
            return;
        }
    for (int k = 0; k < count; ++k) {
        if constexpr (Forward) {
            // With eight lanes (AVX2), two samples' cubics share a register. Two steps in which no
            // lane reaches its sample's end are taken so; otherwise they are taken again one by
            // one, so that a lane that stops is known by the sample it stopped on.
            if constexpr (Wide)
                if (!mayEnd && k + 2 <= count) {
                    const vd position = osc.position;
                    const vd increment = osc.increment;
                    bool wrapped = false;
                    readLanePairWide(osc, osc, wrapped, o[k], o[k + 1]);
                    if (!wrapped) [[likely]] {
                        ++k;
                        continue;
                    }
                    osc.position = position;
                    osc.increment = increment;
                }
            if constexpr (Wide)
                o[k] = readLanesWide(osc, mayEnd);
            else
                o[k] = readLanesPaired(osc, mayEnd);
            if (mayEnd) [[unlikely]] {
                mayEnd = false;
                for (int l = 0; l < active; ++l)
                    if (end[l] == count && osc.increment[l] == 0.0) end[l] = k;
            }
        } else {
            o[k] = vf{};
            for (int l = 0; l < active; ++l) {
                if (end[l] < count) continue;
                bool ended = false;
                double position = osc.position[l];
                float increment = osc.incrementOf(l);
                o[k][l] = jobs[l].reverse ? oscReadReverse(*osc.sample[l], position, increment, ended)
                                          : oscRead(*osc.sample[l], position, increment);
                osc.position[l] = position;
                osc.increment[l] = increment;
                if (jobs[l].reverse ? ended : increment == 0.0f) end[l] = k;
            }
        }
    }
}

// A float of every lane in double precision. Taken element by element: the conversion of a whole
// vector is lowered before the loops are inlined into the unit's processor, into halves that pass
// through memory, whereas these four become one instruction there.
// Vectors of four doubles go by reference: passed by value they would cross an interface without
// AVX.
[[gnu::always_inline]] inline void toDoubles(const vf& x, vd& f) {
    f = vd{x[0], x[1], x[2], x[3]};
}

// The reads through the filter, the level, the gain and the pan into each lane's left and right
// output, and with `Sends` into its share of the send buses; `Sweep` when a lane's filter moves. A
// lane that ended keeps its filter's memories as they stood before its last read. The filter and
// the ramps are worked on in locals, so that they stay in registers through the loop: the outputs
// are written through references that could otherwise be the group's own fields.
template <bool Sends, bool Sweep>
[[gnu::always_inline]] inline void filterDrumLanes(tDrumLanes& g, const tDrumVoiceJob* jobs, int active,
                                                   int count, const vf (&o)[maxSubBlock], const vi& end,
                                                   vf (&left)[maxSubBlock], vf (&right)[maxSubBlock],
                                                   vf (&sendOut)[2][2][maxSubBlock]) {
    int firstEnd = count;
    for (int l = 0; l < active; ++l)
        firstEnd = std::min(firstEnd, end[l]);
    tFilterLanes<2>& filter = g.filter;
    vf level = g.level, gain = g.gain, pan = g.pan;
    const vf levelStep = g.levelStep, gainStep = g.gainStep, panStep = g.panStep;
    [[maybe_unused]] vf send0 = g.send[0], send1 = g.send[1];
    [[maybe_unused]] const vf sendStep0 = g.sendStep[0], sendStep1 = g.sendStep[1];
    const auto step = [&](int k) __attribute__((always_inline)) {
        vd f;
        toDoubles(o[k], f);
        filter.template run<Sweep>(f);
        // max(0, x) keeps x when it is not a number or -0, as x < 0 ? 0 : x does.
        level = std::bit_cast<vf>(_mm_max_ps(_mm_setzero_ps(), std::bit_cast<__m128>(level + levelStep)));
        gain += gainStep;
        pan += panStep;
        const vf x = level * gain * __builtin_convertvector(f, vf);
        const vf r = pan * x;
        const vf l = x - r;
        right[k] = r;
        left[k] = l;
        if constexpr (Sends) {
            send0 += sendStep0;
            send1 += sendStep1;
            sendOut[0][0][k] = l * send0;
            sendOut[0][1][k] = r * send0;
            sendOut[1][0][k] = l * send1;
            sendOut[1][1][k] = r * send1;
        }
    };
    // Two samples a turn while no lane ends, so that the filter's memories change registers
    // without copies; then sample by sample, each lane that ends keeping its memories.
    int k = 0;
    for (; k + 2 <= firstEnd; k += 2) {
        step(k);
        step(k + 1);
    }
    for (; k < count; ++k) {
        if (k >= firstEnd)
            for (int l = 0; l < active; ++l)
                if (end[l] == k) filter.store(l, jobs[l].voice->filterState);
        step(k);
    }
    g.level = level;
}

// Every output into its buses, each bus taking the lanes in their order. Each output is added in
// registers when every lane sounds through a sub-block of whole groups of four samples (the common
// case); otherwise it is turned into a row per lane, and each lane's rows are added into its buses
// in order.
template <bool Sends, bool Wide>
[[gnu::always_inline]] inline void
addDrumOutputs(const tDrumVoiceJob* jobs, int active, int count, const vi& end, vf (&left)[maxSubBlock],
               vf (&right)[maxSubBlock], vf (&sendOut)[2][2][maxSubBlock]) {
    bool whole = count % 4 == 0;
    for (int l = 0; l < active; ++l)
        whole = whole && end[l] == count;
    if (whole) {
        const auto add = [&](const vf(&y)[maxSubBlock], auto busOf) __attribute__((always_inline)) {
            const auto addLanes = [&](int n) __attribute__((always_inline)) {
                float* const bus[lanes] = {busOf(jobs[0].run), n > 1 ? busOf(jobs[1].run) : nullptr,
                                           n > 2 ? busOf(jobs[2].run) : nullptr,
                                           n > 3 ? busOf(jobs[3].run) : nullptr};
                if (Wide && count % 8 == 0)
                    addDrumLanes8(y, count, n, bus);
                else
                    addDrumLanes(y, count, n, bus);
            };
            // A full group, the common case, adds without looking at the number of its lanes.
            if (active == lanes)
                addLanes(lanes);
            else
                addLanes(active);
        };
        add(left, [](const tDrumVoiceRun& run) { return run.pair[0]; });
        add(right, [](const tDrumVoiceRun& run) { return run.pair[1]; });
        if constexpr (Sends)
            for (int b = 0; b < 2; ++b)
                for (int side = 0; side < 2; ++side)
                    add(sendOut[b][side],
                        [b, side](const tDrumVoiceRun& run) { return run.sendBus[b][side]; });
    } else {
        float rows[6][lanes][maxSubBlock]; // left, right, then chorus and reverb, left and right
        const auto turn = [&](vf(&y)[maxSubBlock], int r) {
            lanesToRows(y, count, {rows[r][0], rows[r][1], rows[r][2], rows[r][3]});
        };
        turn(left, 0);
        turn(right, 1);
        if constexpr (Sends)
            for (int b = 0; b < 2; ++b)
                for (int side = 0; side < 2; ++side)
                    turn(sendOut[b][side], 2 + 2 * b + side);
        for (int l = 0; l < active; ++l) {
            const tDrumVoiceRun& run = jobs[l].run;
            const int sounding = end[l];
            addRow(run.pair[0], rows[0][l], sounding);
            addRow(run.pair[1], rows[1][l], sounding);
            if constexpr (Sends)
                for (int b = 0; b < 2; ++b)
                    for (int side = 0; side < 2; ++side)
                        addRow(run.sendBus[b][side], rows[2 + 2 * b + side][l], sounding);
        }
    }
}

// A group of `active` drum voices (1..4), each added into its own pair and the send buses in their
// order. Read forward in lanes unless a lane reads backwards. A lane whose sample has been played
// through stops before that sample's filter step, as the one-voice loop does.
template <bool Sends, bool Forward, bool Wide>
[[gnu::always_inline]] inline void renderDrumGroup(tDrumVoiceJob* jobs, int active, int count) {
    tDrumLanes g;
    loadDrumLanes<Sends, Wide>(g, jobs, active, count);
    // Three passes, as for melody voices: the reads, then the filter and the gains, then each lane
    // into its pair and the send buses. A voice whose sample has been played through is silent from
    // that sample on, its filter's memories kept as they stood before it; one may start so.
    vi end{count, count, count, count};
    vf o[maxSubBlock];
    readDrumLanes<Forward, Wide>(g.osc, jobs, active, count, g.inside, o, end);
    vf left[maxSubBlock], right[maxSubBlock];
    vf sendOut[2][2][maxSubBlock]; // chorus, reverb; left, right
    if (g.sweep)
        filterDrumLanes<Sends, true>(g, jobs, active, count, o, end, left, right, sendOut);
    else
        filterDrumLanes<Sends, false>(g, jobs, active, count, o, end, left, right, sendOut);
    addDrumOutputs<Sends, Wide>(jobs, active, count, end, left, right, sendOut);
    for (int l = 0; l < active; ++l) {
        tPoly& v = *jobs[l].voice;
        v.position[0] = oscPosition(g.osc.position[l]);
        v.increment[0] = g.osc.incrementOf(l);
        if (end[l] < count) {
            killVoice(v);
        } else {
            g.filter.store(l, v.filterState);
            v.ampEnv.level = g.level[l];
        }
    }
}

template <bool Wide>
[[gnu::always_inline]] inline void renderDrumLanes(tDrumVoiceJob* jobs, int numJobs, bool sends, int count) {
    for (int i = 0; i < numJobs; i += lanes) {
        const int n = std::min(lanes, numJobs - i);
        bool forward = true;
        for (int l = 0; l < n; ++l)
            forward = forward && !jobs[i + l].reverse;
        if (sends)
            forward ? renderDrumGroup<true, true, Wide>(jobs + i, n, count)
                    : renderDrumGroup<true, false, Wide>(jobs + i, n, count);
        else
            forward ? renderDrumGroup<false, true, Wide>(jobs + i, n, count)
                    : renderDrumGroup<false, false, Wide>(jobs + i, n, count);
    }
}

} // namespace
