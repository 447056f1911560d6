// The maker's instrument: the shell of a synthesizer joined to the maker's folders, log file and
// preferences. The product's class derives from it.
#pragma once

#include "framework/shell/KestrovaVST.h"
#include "framework/shell/kavoVSTInstrument.h"

class KestrovaVSTInstrument : public kavoVSTInstrument, public KestrovaVST {
public:
    // The shell part gets the maker's name as its vendor text, the product, the version and the
    // unique identifier; the maker's part the rest. folderName null: the product's name.
    KestrovaVSTInstrument(audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount,
                          int32_t inputCount, int32_t outputCount, int32_t wrapperId, const char* product,
                          uint32_t version, int32_t uniqueId, const char* bundleId, const char* folderName,
                          kavoVSTProcessWork* processWork = nullptr,
                          const std::vector<std::string>& factoryExtensions = {});
};
