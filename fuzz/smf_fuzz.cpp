// One input is a Standard MIDI File, imported into the sequencer of channel 1:
// all its notes into one lane, then its MIDI channels into the five lanes.
// Every step code and lane base it leaves lies in its range; a refused file
// leaves the lanes as they were.
#include "fuzz/support/fuzzProcess.h"
#include "instrument/Ondrix.h"
#include "instrument/sequencer/sequencer.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int channel = 0;
constexpr int oneLane = 2;
constexpr int byMIDIChannel = -1;
// Step codes: note offsets -48..48, the tie and release codes 49..52, and above
// them empty.
constexpr int32_t lowestCode = -48;
constexpr int32_t highestBase = 132; // 0..127 a note, 128..132 a captured key

// The channel's lanes and sequence length, byte for byte.
struct tLanes {
    tSeqLane lane[numSeqLanes];
    int32_t length;
};

tLanes lanesOf(Ondrix& engine) {
    tLanes lanes;
    const tChanState& chan = engine.stateLive.chan[channel];
    std::memcpy(static_cast<void*>(lanes.lane), chan.lane, sizeof lanes.lane);
    lanes.length = chan.seqLength;
    return lanes;
}

void setLanes(Ondrix& engine, const tLanes& lanes) {
    tChanState& chan = engine.stateLive.chan[channel];
    std::memcpy(static_cast<void*>(chan.lane), lanes.lane, sizeof lanes.lane);
    chan.seqLength = lanes.length;
}

bool same(const tLanes& a, const tLanes& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void checkLanes(const tLanes& lanes) {
    fuzz::check(lanes.length >= 1 && lanes.length <= numSeqSteps, "the sequence has 1..64 steps");
    for (const tSeqLane& lane : lanes.lane) {
        fuzz::check(lane.base >= 0 && lane.base <= highestBase, "lane bases are 0..132");
        for (const tSeqStep& step : lane.step) {
            fuzz::check(step.code >= lowestCode, "step codes are note offsets, ties, releases or empty");
            fuzz::check(std::isfinite(step.volume) && step.volume >= 0.0f && step.volume <= 1.0f,
                        "step volumes are 0..1");
        }
    }
}

// One import; its result.
int import(Ondrix& engine, kavoStr& path, int lane) {
    const tLanes before = lanesOf(engine);
    const int result = engine.smfLoad(path, channel, lane);
    if (result == 0)
        checkLanes(lanesOf(engine));
    else
        fuzz::check(same(before, lanesOf(engine)),
                    "a refused Standard MIDI File leaves the lanes as they were");
    return result;
}

tLanes fresh;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fresh = lanesOf(fuzz::setUpProcess(fuzz::noBanks).engine());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ondrix& engine = fuzz::keeper().engine();
    setLanes(engine, fresh);
    const std::string file = fuzz::userFolder() + "input.mid";
    fuzz::writeFile(file, data, size);
    kavoStr path(file.c_str());

    const int intoLane = import(engine, path, oneLane);
    const int byChannel = import(engine, path, byMIDIChannel);
    fuzz::check(intoLane == byChannel, "both imports of one file give the same result");
    fuzz::noteVerdict(intoLane == 0);
    return 0;
}
