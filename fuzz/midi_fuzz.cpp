// One input is a stream of MIDI bytes, cut into the host's events for one block: a system-exclusive
// message from 0xF0 up to its 0xF7 (or to the end of the input), any other message as long as its
// first byte says, whatever its data bytes hold. The list goes to the instance made once per process,
// brought back to its state after opening, which renders one block of 64 samples; every rendered
// sample must be finite.
#include "fuzz/support/fuzzProcess.h"
#include "platform/vst24/VstEventList.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint8_t sysexStart = 0xF0;
constexpr uint8_t sysexEnd = 0xF7;
constexpr int32_t blockSize = 64;

// Length of a short message by its first byte; a first byte below 0x80 stands for three bytes.
std::size_t messageLength(uint8_t first) {
    if (first < 0x80) return 3;
    switch (first & 0xF0) {
    case 0xC0:
    case 0xD0:
        return 2;
    case 0xF0:
        return first == 0xF2 ? 3 : first == 0xF1 || first == 0xF3 ? 2 : 1;
    default:
        return 3;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess(fuzz::allBanks).keepAsFresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::tInstance& instance = fuzz::keeper();
    instance.backToFresh();

    // Each system-exclusive message in a buffer of exactly its size, as a host would hand it.
    std::vector<std::unique_ptr<uint8_t[]>> dumps;
    VstEventList events;
    std::size_t at = 0;
    for (int32_t k = 0; at < size; ++k) {
        std::size_t length = 0;
        if (data[at] == sysexStart) {
            const void* end = std::memchr(data + at, sysexEnd, size - at);
            length = end ? static_cast<std::size_t>(static_cast<const uint8_t*>(end) - (data + at)) + 1
                         : size - at;
        } else {
            length = std::min(messageLength(data[at]), size - at);
        }
        // Offsets step through the block out of order, as some hosts send them.
        const int32_t offset = (k * 5) % blockSize;
        if (data[at] == sysexStart) {
            dumps.emplace_back(new uint8_t[length]);
            std::memcpy(dumps.back().get(), data + at, length);
            events.addSysex(offset, dumps.back().get(), length);
        } else {
            events.addMidi(offset, data + at, length);
        }
        at += length;
    }

    fuzz::noteVerdict(events.size() > 0);
    instance.processEvents(events);
    instance.render(blockSize);
    return 0;
}
