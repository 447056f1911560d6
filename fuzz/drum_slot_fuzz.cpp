// One input is a drum-slot file (".pds") in the user folder: read, and when accepted applied value
// by value through setParam to a slot of a drum channel of the instance made once per process,
// brought back to its state after opening; then the slot and its neighbours play one block of 64
// samples. Whatever the file held, every stored value stays finite and within 0..1 and every
// rendered sample is finite; a refused file is one shorter than a slot.
#include "editor/files/drumSlotFile.h"
#include "fuzz/support/fuzzProcess.h"
#include "fuzz/support/invariants.h"
#include "instrument/Ondrix.h"
#include "instrument/drumChan.h"
#include "instrument/files/dataFileHeader.h"
#include "instrument/state/paramLocals.h"
#include "platform/vst24/VstEventList.h"

#include <string>

namespace {

constexpr int drumChannel = 9; // a drum channel in the default program
constexpr int slot = 5;
constexpr int32_t blockSize = 64;

std::string slotPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::allBanks).keepAsFresh();
    slotPath = fuzz::userFolder() + "slot.pds";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::tInstance& instance = fuzz::keeper();
    instance.backToFresh();
    fuzz::writeFile(slotPath, data, size);

    tDrumSlotValues values{};
    const int result = readDrumSlot(kavoStr(slotPath.c_str()), &values);
    fuzz::noteVerdict(result == fileOK);
    if (result != fileOK) {
        fuzz::check(result == fileInvalidData && size < drumSlotFileSize, "only a short file is refused");
        return 0;
    }
    Ondrix& engine = instance.engine();
    for (int k = 0; k < prm::drumSlotSize; ++k)
        engine.setParam(prm::chanIndex(drumChannel, prm::drumSlotLocal(slot, prm::drumWave + k)), values[k]);
    fuzz::checkProgram(*engine.getCurProgram());

    // The slot, with its mute group, beside the slots around it.
    VstEventList events;
    for (int key = firstDrumNote + slot - 1; key <= firstDrumNote + slot + 1; ++key) {
        const uint8_t noteOn[3] = {0x90 | drumChannel, static_cast<uint8_t>(key), 0x7F};
        events.addMidi(key - firstDrumNote, noteOn, sizeof noteOn);
    }
    instance.processEvents(events);
    instance.render(blockSize);
    return 0;
}
