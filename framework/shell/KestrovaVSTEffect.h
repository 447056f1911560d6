// The maker's effects: the two effect shells joined to the maker's folders, log file and
// preferences, as KestrovaVSTInstrument joins the instrument's shell.
#pragma once

#include "framework/shell/KestrovaVST.h"
#include "framework/shell/kavoVSTEffect.h"

class KestrovaVSTEffect : public kavoVSTEffect, public KestrovaVST {
public:
    KestrovaVSTEffect(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount,
                      int32_t inputCount, int32_t outputCount, int32_t wrapperId, const char* product,
                      uint32_t version, int32_t uniqueId, const char* bundleId, const char* folderName,
                      kavoVSTProcessWork* processWork = nullptr);
};

class KestrovaVSTEffectAutomated : public kavoVSTEffectAutomated, public KestrovaVST {
public:
    KestrovaVSTEffectAutomated(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount,
                               int32_t inputCount, int32_t outputCount, int32_t wrapperId,
                               const char* product, uint32_t version, int32_t uniqueId, const char* bundleId,
                               const char* folderName, kavoVSTProcessWork* processWork = nullptr);
};
