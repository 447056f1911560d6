// A plug-in built on the framework's shell only for the shell's tests. Its hooks make what the
// shell hands them visible to a host, so a test can check the shell through the entry point and
// the dispatcher alone:
// - processReplacing writes a report into output 1, one value per sample (ReportSlot), and
//   silence everywhere else; the accumulating process adds the same report;
// - vendor commands with the index kProbeIndex steer the probe (see below); every command with
//   the shell's index "host" is answered by the hook with the answer set by kSetHookAnswer.
#pragma once

#include "framework/shell/kavoVSTInstrument.h"

#include <array>
#include <atomic>

namespace shellProbe {

enum ReportSlot : int {
    kTempo,      // timeBPM
    kPosition,   // timePPQ
    kPlaying,    // timePlaying as 0 or 1
    kSigNum,     // timeSigNum
    kSigDen,     // timeSigDen
    kSeconds,    // getTimeInfoSec() before this block
    kEvents,     // events in the list handed over for this block
    kInstance,   // instanceNumber
    kInstances,  // kavoVSTGetNumInstances()
    kFirstParam, // the probe's own parameter values follow, one per parameter
};

constexpr int32_t kParams = 4;
constexpr int kReportLength = kFirstParam + kParams;

constexpr int32_t kProbeIndex = vstFourCC('p', 'r', 'o', 'b');
// opt: the answer of the hook to every later "host" command (0: the shell's own answer stands).
constexpr int32_t kSetHookAnswer = vstFourCC('a', 'n', 's', 'w');
// Holds the next block inside the instance lock for opt milliseconds. The probe asks the host for
// idle time (audioMasterIdle) when the block starts waiting. Every vendor command but the mouse
// wheel waits for the instance lock, so the gate opens by itself.
constexpr int32_t kGate = vstFourCC('g', 'a', 't', 'e');

} // namespace shellProbe

class ShellProbe : public kavoVSTInstrument {
public:
    static constexpr int32_t kUniqueId = vstFourCC('O', 's', 'h', 'p');

    explicit ShellProbe(audioMasterCallback hostCallback);

protected:
    intptr_t doVendorSpecific(int32_t index, int32_t value, void* ptr, float opt) override;
    void doProcessReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void doProcess(float** inputs, float** outputs, int32_t sampleFrames) override;
    void doSetParameter(int32_t index, float value) override;
    float doGetParameter(int32_t index) override;

private:
    std::array<float, shellProbe::kReportLength> report();
    void waitAtGate();

    std::array<float, shellProbe::kParams> params{};
    std::atomic<intptr_t> hookAnswer{0};
    std::atomic<int> gateMilliseconds{0};
};
