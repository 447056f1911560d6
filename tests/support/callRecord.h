#pragma once

// Calls of the engine operations whose real bodies come with later work. Until then each of them
// notes here who called it with which arguments, in the order of the calls and from whichever
// thread, so that the tests can see what the life cycle and the host hooks asked for. The real
// operations note nothing.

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
