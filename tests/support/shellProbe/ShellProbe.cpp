/*
 * Builds a probe plug-in whose hooks expose what the shell hands them. Vendor commands store a
 * hook answer and a gate delay in atomics. The hook answers later "host" commands with that
 * answer, and the next block may be held for the gate delay. Each processed block turns the time
 * information, the event count, the instance counts and the parameter values into a report of
 * floats in the first output. A host reads the report back one value per sample.
 */
#include "tests/support/shellProbe/ShellProbe.h"

#include "platform/vst24/vstEntry.h"
#include "platform/vst24/vstEvents.h"

#include <chrono>
#include <cstring>
#include <thread>

using namespace shellProbe;

// When the shell's constructor flags a failure, the partly built probe is deleted and the host
// gets no instance.
AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    auto* probe = new ShellProbe(hostCallback);
    if (probe->constructorFailed) {
        delete probe;
        return nullptr;
    }
    return probe;
}

ShellProbe::ShellProbe(audioMasterCallback hostCallback)
    : kavoVSTInstrument(hostCallback, 1, kParams, 0, 4, "Kestrova", "Shell Probe", 0x01000000, kUniqueId) {}

intptr_t ShellProbe::doVendorSpecific(int32_t index, int32_t value, void* ptr, float opt) {
    (void)ptr;
    // The "host" index is checked before the probe's own, and whatever answer was stored last is
    // returned as is.
    if (index == vstFourCC('h', 'o', 's', 't')) return hookAnswer.load();
    if (index != kProbeIndex) return 0;
    switch (value) {
    case kSetHookAnswer:
        // The float opt is truncated toward zero to become the stored answer.
        hookAnswer = static_cast<intptr_t>(opt);
        return 0;
    case kGate:
        gateMilliseconds = static_cast<int>(opt);
        return 0;
    default:
        return 0;
    }
}

void ShellProbe::waitAtGate() {
    // exchange(0) makes a gate hold only once: the next block takes it and clears it, and later
    // blocks run straight through.
    const int hold = gateMilliseconds.exchange(0);
    if (hold <= 0) return;
    // Idle time is requested before the sleep, so the host gets to run while this block is held.
    callHost(audioMasterIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(hold));
}

std::array<float, kReportLength> ShellProbe::report() {
    std::array<float, kReportLength> values{};
    values[kTempo] = static_cast<float>(timeBPM);
    values[kPosition] = static_cast<float>(timePPQ);
    values[kPlaying] = timePlaying ? 1.0f : 0.0f;
    values[kSigNum] = static_cast<float>(timeSigNum);
    values[kSigDen] = static_cast<float>(timeSigDen);
    values[kSeconds] = static_cast<float>(getTimeInfoSec());
    values[kEvents] = static_cast<float>(blockEvents.count());
    values[kInstance] = static_cast<float>(instanceNumber);
    values[kInstances] = static_cast<float>(kavoVSTGetNumInstances());
    for (int32_t i = 0; i < kParams; ++i)
        values[static_cast<std::size_t>(kFirstParam + i)] = params[static_cast<std::size_t>(i)];
    return values;
}

void ShellProbe::doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs;
    waitAtGate();
    for (int32_t i = 0; i < 4; ++i)
        std::memset(outputs[i], 0, sizeof(float) * static_cast<std::size_t>(sampleFrames));
    const auto values = report();
    // The report is cut short when the block is shorter than it. With kReportLength 13, a
    // 10-sample block still carries slots 0 to 9, which includes the first parameter value.
    for (int i = 0; i < kReportLength && i < sampleFrames; ++i)
        outputs[0][i] = values[static_cast<std::size_t>(i)];
}

void ShellProbe::doProcess(float** inputs, float** outputs, int32_t sampleFrames) {
    (void)inputs;
    const auto values = report();
    // The report is added to what the outputs already hold instead of replacing it, as
    // accumulating processing requires.
    for (int i = 0; i < kReportLength && i < sampleFrames; ++i)
        outputs[0][i] += values[static_cast<std::size_t>(i)];
}

void ShellProbe::doSetParameter(int32_t index, float value) {
    params[static_cast<std::size_t>(index)] = value;
}

float ShellProbe::doGetParameter(int32_t index) {
    return params[static_cast<std::size_t>(index)];
}
