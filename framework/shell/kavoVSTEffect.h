// The shells of effects: plug-ins that process their inputs (the cleared synthesizer flag gives
// them the effect category). The automated kind also takes MIDI, for a product whose settings
// follow controllers.
#pragma once

#include "framework/shell/kavoVST.h"

class kavoVSTEffect : public kavoVST {
public:
    kavoVSTEffect(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount,
                  int32_t inputCount, int32_t outputCount, const char* vendor, const char* product,
                  uint32_t version, int32_t uniqueId, kavoVSTProcessWork* processWork = nullptr);
};

class kavoVSTEffectAutomated : public kavoVSTEffect {
public:
    using kavoVSTEffect::kavoVSTEffect;

    int32_t canDo(const char* text) override;
};
