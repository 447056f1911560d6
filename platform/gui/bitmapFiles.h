// Many PNG files read at once: a skin's images decoded side by side on up to four threads, since
// decoding is nearly all of the time a skin takes to load.
#pragma once

#include "platform/gui/CBitmap.h"

#include <string>
#include <vector>

namespace VSTGUI {

// IPlatformBitmap::createFromPath for every path, in the paths' order; an empty path gives null
// without a try. The caller holds each reference.
std::vector<IPlatformBitmap*> createBitmapsFromPaths(const std::vector<std::string>& paths);

} // namespace VSTGUI
