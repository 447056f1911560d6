// A font description: family, size in points (fractions allowed) and style. The family is matched
// through fontconfig; "Helvetica" is pinned to the metric-compatible "Liberation Sans" so that
// text measures the same on every machine. A family may have a narrow face ("Liberation Sans
// Narrow"), which text that does not fit its box is drawn with first.
#pragma once

#include "platform/gui/guiTypes.h"

#include <string>

namespace VSTGUI {

enum CTxtFace : int32_t {
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
};

class CFontDesc : public CBaseObject {
public:
    CFontDesc(const char* name = "", double size = 0.0, int32_t style = 0);

    const std::string& getName() const { return name; }
    void setName(const char* newName);
    double getSize() const { return size; }
    void setSize(double newSize) { size = newSize; }
    int32_t getStyle() const { return style; }
    void setStyle(int32_t newStyle) { style = newStyle; }

    // The family fontconfig actually matched for the name (found once, then kept).
    const std::string& getMatchedFamily() const;
    // The matched family's narrow face ("<family> Narrow") when fontconfig has it, else empty
    // (found once, then kept).
    const std::string& getNarrowFamily() const;

private:
    std::string name;
    double size;
    int32_t style;
    mutable std::string matchedFamily;
    mutable std::string narrowFamily;
    mutable bool narrowLookedUp = false;
};

// Frees the process caches of cairo and fontconfig. Those caches belong to the whole process, and
// in a host's process the host's own drawing still holds them: only a program of our own (a
// test's main, a tool's main) calls this, once nothing of it draws any more. The plug-in never
// does, neither when it closes nor at exit.
void releaseDrawingCaches();

} // namespace VSTGUI
