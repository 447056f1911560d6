#include "instrument/engineState.h"

#include <algorithm>
#include <cstring>

namespace {

void clear(tEngineState& state) {
    // Cleared in place: the record is about 680 kB, far too large for a temporary on a
    // host thread's stack.
    std::memset(static_cast<void*>(&state), 0, sizeof state);
}

} // namespace

void resetEngineStates(tEngineState& live, tEngineState& current) {
    clear(live);
    clear(current);
    for (tChanState& chan : live.chan) {
        chan.melody.bendRange = 2;
        chan.melody.oscKeyFollow[0] = 1;
        chan.melody.oscKeyFollow[1] = 1;
    }
}

void settleSmoothedState(const tEngineState& live, tEngineState& current) {
    current.masterVolume = live.masterVolume;
    for (int ch = 0; ch < numChannels; ++ch) {
        const tChanState& from = live.chan[ch];
        tChanState& to = current.chan[ch];
        to.volume = from.volume;
        to.pan = from.pan;
        to.sendChorus = from.sendChorus;
        to.sendReverb = from.sendReverb;
        // The storage the two modes share, whole: the smoothed fields of whichever mode the channel
        // is in come with it. It holds no pointers to own.
        static_assert(std::is_trivially_copyable_v<tMelodyChan> && std::is_trivially_copyable_v<tDrumChan>);
        std::memcpy(static_cast<void*>(&to.melody), &from.melody,
                    std::max(sizeof(tMelodyChan), sizeof(tDrumChan)));
    }
}
