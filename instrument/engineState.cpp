#include "instrument/engineState.h"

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
