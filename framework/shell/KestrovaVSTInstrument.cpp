/*
 * Builds the maker's instrument: the instrument shell receives the host callback, counts,
 * Kestrova::vendorName, product, version, unique identifier and process work; KestrovaVST receives
 * the wrapper id, product, version, bundle id, folder name and factory extensions.
 */
#include "framework/shell/KestrovaVSTInstrument.h"

// kavoVSTInstrument is built first, as the first listed base.
KestrovaVSTInstrument::KestrovaVSTInstrument(audioMasterCallback hostCallback, int32_t programCount,
                                             int32_t paramCount, int32_t inputCount, int32_t outputCount,
                                             int32_t wrapperId, const char* product, uint32_t version,
                                             int32_t uniqueId, const char* bundleId, const char* folderName,
                                             kavoVSTProcessWork* processWork,
                                             const std::vector<std::string>& factoryExtensions)
    : kavoVSTInstrument(hostCallback, programCount, paramCount, inputCount, outputCount, Kestrova::vendorName,
                        product, version, uniqueId, processWork),
      KestrovaVST(wrapperId, product, version, bundleId, folderName, factoryExtensions) {}
