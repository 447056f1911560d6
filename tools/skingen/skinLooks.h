#pragma once

// The skins the generator draws from the one image table: each has a folder name, its own palette
// and its own colour file. "Default" is the table's drawing as it is, light text on dark fields;
// "Light" draws the same images with dark text on light panels and fields. A palette says which
// colour a look shows for every colour of the default drawing, so a painter never needs to know
// which look it draws, and an image added to the table comes in every look at once.

#include "tools/skingen/skinImages.h"

#include <cstdint>
#include <string>
#include <vector>

// The colour a look draws instead of a colour of the default drawing (both 0xRRGGBB).
using tSkinTone = uint32_t (*)(uint32_t rgb);

struct tSkinLook {
    const char* name;
    // Null: the default drawing's own colours.
    tSkinTone tone;
    // The look's "colors.txt": the ten text and background colours, then the nine patch colours.
    const std::vector<tSkinColor>& (*colors)();
};

// Every look the generator writes, "Default" first.
const std::vector<tSkinLook>& skinLooks();
// The look of that name; null when there is none.
const tSkinLook* findSkinLook(const std::string& name);

// The light look's palette and colour file.
uint32_t lightTone(uint32_t rgb);
const std::vector<tSkinColor>& lightSkinColors();
