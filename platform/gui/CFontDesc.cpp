#include "platform/gui/CFontDesc.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstring>

namespace VSTGUI {
namespace {

// Families the editors ask for that a Linux machine does not have, pinned to the metric-compatible
// family the kit installs, so that strings measure the same everywhere.
const char* pinnedFamily(const std::string& name) {
    if (name.empty() || name == "Helvetica" || name == "Arial") return "Liberation Sans";
    if (name == "Times" || name == "Times New Roman") return "Liberation Serif";
    if (name == "Courier" || name == "Courier New") return "Liberation Mono";
    return name.c_str();
}

// The family fontconfig matches for the name; empty when it matches nothing.
std::string matchFamily(const char* wanted) {
    std::string family;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return family;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* matched = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch && matched)
            family = reinterpret_cast<const char*>(matched);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

void releaseDrawingCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

CFontDesc::CFontDesc(const char* name, double size, int32_t style)
    : name(name ? name : ""), size(size), style(style) {}

void CFontDesc::setName(const char* newName) {
    name = newName ? newName : "";
    matchedFamily.clear();
    narrowFamily.clear();
    narrowLookedUp = false;
}

const std::string& CFontDesc::getMatchedFamily() const {
    if (!matchedFamily.empty()) return matchedFamily;
    const char* wanted = pinnedFamily(name);
    matchedFamily = matchFamily(wanted);
    if (matchedFamily.empty()) matchedFamily = wanted;
    return matchedFamily;
}

const std::string& CFontDesc::getNarrowFamily() const {
    if (narrowLookedUp) return narrowFamily;
    narrowLookedUp = true;
    // fontconfig answers every request with some family: only an exact answer is a narrow face.
    const std::string wanted = getMatchedFamily() + " Narrow";
    if (matchFamily(wanted.c_str()) == wanted) narrowFamily = wanted;
    return narrowFamily;
}

} // namespace VSTGUI
