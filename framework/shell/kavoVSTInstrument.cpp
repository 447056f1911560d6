/*
 * Builds the instrument shell on kavoVST with the synthesizer flag set in its constructor, and
 * answers the MIDI-event capability query itself before deferring to the base class.
 */
#include "framework/shell/kavoVSTInstrument.h"

#include <cstring>

kavoVSTInstrument::kavoVSTInstrument(audioMasterCallback hostCallback, int32_t programCount,
                                     int32_t paramCount, int32_t inputCount, int32_t outputCount,
                                     const char* vendor, const char* product, uint32_t version,
                                     int32_t uniqueId, kavoVSTProcessWork* processWork)
    : kavoVST(hostCallback, programCount, paramCount, inputCount, outputCount, vendor, product, version,
              uniqueId, processWork) {
    isSynth();
}

int32_t kavoVSTInstrument::canDo(const char* text) {
    // A null text never reaches strcmp; any text other than this exact name goes to
    // kavoVST::canDo.
    if (text && std::strcmp(text, "receiveVstMidiEvent") == 0) return 1;
    return kavoVST::canDo(text);
}
