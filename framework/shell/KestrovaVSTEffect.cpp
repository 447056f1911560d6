/*
 * Builds the maker's two effect classes: each hands its shell base the host callback, counts,
 * product, version, unique identifier and process work with Kestrova::vendorName as vendor, and
 * hands KestrovaVST the wrapper id, product, version, bundle id and folder name.
 */
#include "framework/shell/KestrovaVSTEffect.h"

// The shell base is built before KestrovaVST, because the class lists it first, whatever order the
// initializer list shows.
KestrovaVSTEffect::KestrovaVSTEffect(audioMasterCallback hostCallback, int32_t programCount,
                                     int32_t paramCount, int32_t inputCount, int32_t outputCount,
                                     int32_t wrapperId, const char* product, uint32_t version,
                                     int32_t uniqueId, const char* bundleId, const char* folderName,
                                     kavoVSTProcessWork* processWork)
    : kavoVSTEffect(hostCallback, programCount, paramCount, inputCount, outputCount, Kestrova::vendorName,
                    product, version, uniqueId, processWork),
      KestrovaVST(wrapperId, product, version, bundleId, folderName) {}

// Same split over the automated shell; KestrovaVST gets no factory extensions here.
KestrovaVSTEffectAutomated::KestrovaVSTEffectAutomated(
    audioMasterCallback hostCallback, int32_t programCount, int32_t paramCount, int32_t inputCount,
    int32_t outputCount, int32_t wrapperId, const char* product, uint32_t version, int32_t uniqueId,
    const char* bundleId, const char* folderName, kavoVSTProcessWork* processWork)
    : kavoVSTEffectAutomated(hostCallback, programCount, paramCount, inputCount, outputCount,
                             Kestrova::vendorName, product, version, uniqueId, processWork),
      KestrovaVST(wrapperId, product, version, bundleId, folderName) {}
