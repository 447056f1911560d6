/*
 * Builds effect shells on kavoVST with the synthesizer flag cleared; the automated kind says yes
 * to receiving MIDI events and leaves every other capability query to kavoVSTEffect.
 */
#include "framework/shell/kavoVSTEffect.h"

#include <cstring>

kavoVSTEffect::kavoVSTEffect(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount,
                             int32_t inputCount, int32_t outputCount, const char* vendor, const char* product,
                             uint32_t version, int32_t uniqueId, kavoVSTProcessWork* processWork)
    : kavoVST(hostCallback, programCount, paramCount, inputCount, outputCount, vendor, product, version,
              uniqueId, processWork) {
    isSynth(false);
}

int32_t kavoVSTEffectAutomated::canDo(const char* text) {
    // A null text skips the compare and falls through to the base answer; only an exact match
    // returns 1.
    if (text && std::strcmp(text, "receiveVstMidiEvent") == 0) return 1;
    return kavoVSTEffect::canDo(text);
}
