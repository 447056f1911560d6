#pragma once

// The patch banks of the process as far as the program record reads them: which list position a
// category number has, and how many patches each category holds. The banks themselves, with their
// patches and the loaders, arrive with the patch files; until then nothing is loaded and tests may
// fill the list.

#include <cstdint>

inline constexpr int maxPatchCategories = 128;
// Category numbers are three-digit file numbers.
inline constexpr int numCategoryNumbers = 1000;

struct tPatchCategory {
    int32_t number;     // 0..999
    int32_t numPatches; // 0..128
};

struct tPatchList {
    int32_t numCategories; // factory categories first, then user categories
    int32_t firstUser;     // position of the first user category
    tPatchCategory categories[maxPatchCategories];
};

extern tPatchList patchList;

// Category number -> position in patchList, -1 for a number that is not loaded.
extern int32_t seqnPatch[numCategoryNumbers];
