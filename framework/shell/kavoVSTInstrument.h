// The shell of a synthesizer: a plug-in that the host treats as an instrument with MIDI input (the
// synthesizer flag gives it that category).
#pragma once

#include "framework/shell/kavoVST.h"

class kavoVSTInstrument : public kavoVST {
public:
    kavoVSTInstrument(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount,
                      int32_t inputCount, int32_t outputCount, const char* vendor, const char* product,
                      uint32_t version, int32_t uniqueId, kavoVSTProcessWork* processWork = nullptr);

    int32_t canDo(const char* text) override;
};
