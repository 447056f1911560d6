/*
 * One flag per thread; each scope saves the flag it found and puts it back when it ends.
 */
#include "platform/vst24/vstAudioCall.h"

namespace {
thread_local bool inAudioCall = false;
}

bool vstInAudioCall() {
    return inAudioCall;
}

vstAudioCallScope::vstAudioCallScope() : outer(inAudioCall) {
    inAudioCall = true;
}

vstAudioCallScope::~vstAudioCallScope() {
    inAudioCall = outer;
}
