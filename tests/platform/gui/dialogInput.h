#pragma once

// Input for the kit's dialogs as a test gives it: keys and the middle of what is clicked.

#include "platform/gui/guiTypes.h"
#include "platform/vst24/AEffect.h"

#include <cstdint>

inline VstKeyCode dialogKey(uint8_t virt, uint8_t modifier = 0) {
    VstKeyCode code{};
    code.virt = virt;
    code.modifier = modifier;
    return code;
}

inline VSTGUI::CPoint middleOf(const VSTGUI::CRect& rect) {
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}
