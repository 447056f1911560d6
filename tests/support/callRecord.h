#pragma once

// A process-wide record of the calls that a test's instrument notes (tPatchNotingOndrix,
// engineFixture.h, notes every patch load): who called what with which arguments, in the order of
// the calls and from whichever thread, so that tests see what MIDI, the life cycle and the host
// hooks asked for.

#include <string>
#include <vector>

struct tCallNote {
    const void* instance; // the instance that called
    std::string call;     // name and arguments, for example "allSoundOff(-1,0)"

    bool operator==(const tCallNote&) const = default;
};

void noteCall(const void* instance, std::string call);
std::vector<tCallNote> notedCalls();
void clearNotedCalls();
