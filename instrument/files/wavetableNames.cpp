#include "instrument/files/wavetableNames.h"

const char* wavetableName(const tWavetableID&) {
    return nullptr;
}
