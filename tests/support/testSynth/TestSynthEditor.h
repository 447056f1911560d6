// The test synthesizer with a bare editor of the kit, for the tests of the kit's windows and of
// the command-line host's editor mode. Its 320 x 200 frame shows a red, a green and a blue area
// on a grey background, and a square that turns from yellow to magenta (and back) when clicked.
#pragma once

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/guiTypes.h"

namespace TestSynthEditorLayout {
inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
// Areas in frame units, and their colours.
inline constexpr VSTGUI::CColor kBackground = {128, 128, 128, 255};
inline constexpr VSTGUI::CColor kRed = {220, 20, 20, 255};
inline constexpr VSTGUI::CColor kGreen = {20, 200, 20, 255};
inline constexpr VSTGUI::CColor kBlue = {20, 20, 220, 255};
inline constexpr VSTGUI::CColor kYellow = {230, 220, 20, 255};
inline constexpr VSTGUI::CColor kMagenta = {220, 20, 220, 255};
inline const VSTGUI::CRect kRedArea(10, 10, 100, 90);
inline const VSTGUI::CRect kGreenArea(115, 10, 205, 90);
inline const VSTGUI::CRect kBlueArea(220, 10, 310, 90);
inline const VSTGUI::CRect kSwitchArea(120, 110, 200, 190);
} // namespace TestSynthEditorLayout

class TestSynthEditor : public AEffGUIEditor {
public:
    explicit TestSynthEditor(AudioEffect* effect);
    bool open(void* parent) override;
};
