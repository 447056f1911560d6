#include "instrument/files/patchList.h"

#include <algorithm>
#include <iterator>

tPatchList patchList = {};

int32_t seqnPatch[numCategoryNumbers];

namespace {
// No number is loaded before the banks are read.
const bool seqnPatchCleared = [] {
    std::fill(std::begin(seqnPatch), std::end(seqnPatch), -1);
    return true;
}();
} // namespace
