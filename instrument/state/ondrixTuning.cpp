// Tuning scales: selecting a scale copies its offsets into the program, which the melody voices
// are tuned by; editing an offset of a user scale also edits that scale in the configuration.
#include "instrument/Ondrix.h"

#include "dsp/lookupTables.h"
#include "instrument/files/config.h"
#include "instrument/state/editorEvents.h"
#include "instrument/syncConfig.h"

#include <algorithm>

namespace {

bool isUserScale(int32_t number) {
    return number >= numTuningPresets && number < numTuningScales;
}

} // namespace

void Ondrix::getTuningScale(tTuningScale* out) {
    if (!out) return;
    kavoSyncScope hold(instanceLock);
    out->index = validTuningScale(program.tuningIndex);
    for (int p = 0; p < numPitchClasses; ++p)
        out->cents[p] = limitTuningCents(program.tuningCents[p]);
}

void Ondrix::setTuningScale(int n) {
    kavoSyncScope hold(instanceLock);
    {
        kavoSyncScope holdConfig(syncConfig);
        // The program's own number may come from a record of outside, so it is checked as well.
        const int32_t number = validTuningScale(n < 0 ? static_cast<int64_t>(program.tuningIndex) : n);
        program.tuningIndex = static_cast<uint32_t>(number);
        // Element by element: the records are packed, so no pointer into them is taken.
        for (int p = 0; p < numPitchClasses; ++p)
            program.tuningCents[p] =
                limitTuningCents(isUserScale(number) ? config.userScaleCents[number - numTuningPresets][p]
                                                     : tuningScalePresets[number][p]);
    }
    sendParamChange(evTuningChanged, -1.0f);
}

int Ondrix::getTuningScaleCent(int pitchClass) {
    kavoSyncScope hold(instanceLock);
    return limitTuningCents(program.tuningCents[std::clamp(pitchClass, 0, numPitchClasses - 1)]);
}

void Ondrix::setTuningScaleCent(int pitchClass, int cents) {
    // An edit that names no pitch class has nothing to change.
    if (pitchClass < 0 || pitchClass >= numPitchClasses) return;
    const int32_t value = limitTuningCents(cents);
    kavoSyncScope hold(instanceLock);
    program.tuningCents[pitchClass] = value;
    const int32_t number = static_cast<int32_t>(program.tuningIndex);
    if (!isUserScale(number)) return;
    kavoSyncScope holdConfig(syncConfig);
    config.userScaleCents[number - numTuningPresets][pitchClass] = value;
}
