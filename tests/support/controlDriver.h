#pragma once

// Drives one control through the kit's dispatch, the way a user would, at the middle of the
// control, and records what the control reports to its listener. The drivers take the input of
// any frame (tFrameInput): a fixture's frame or the one an editor opened. The editor tests reach
// their controls through these.
//
//     tGuiFrame gui(300, 200);
//     tRecordingListener listener;
//     auto* button = gui.add(new vgcOnOffButton(CRect(10, 10, 40, 30), &listener, 3, strip, 0));
//     ctl::click(gui, *button);             // press and release inside
//     ctl::rightClick(gui, *button);        // reported as -1 - value
//     ctl::wheel(gui, *button, 2, true);    // with Shift held
//     EXPECT_EQ(listener.reports.back().value, ...);
//
// The listener may change the control's value during a report (`onReport`), as the editor's
// listener does when it sets back an event code.

#include "platform/gui/CControl.h"
#include "platform/vst24/AEffect.h"
#include "tests/support/guiHarness.h"

#include <functional>
#include <vector>

namespace VSTGUI {
class IDataPackage;
}

class tRecordingListener : public VSTGUI::IControlListener {
public:
    struct Report {
        int32_t tag;
        float value;
    };

    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // Runs inside each report after it is recorded; may change the control's value.
    std::function<void(VSTGUI::CControl&)> onReport;

    // The values of the reports, in order.
    std::vector<float> values() const;

    std::vector<Report> reports;
    int begins = 0;
    int ends = 0;
};

namespace ctl {

// The middle of the view in unzoomed frame coordinates.
VSTGUI::CPoint middleOf(const VSTGUI::CView& view);

// Press and release with the buttons (at `where` when given, in frame coordinates).
void click(tFrameInput& gui, const VSTGUI::CView& view, int32_t buttons = VSTGUI::kLButton);
void clickAt(tFrameInput& gui, VSTGUI::CPoint where, int32_t buttons = VSTGUI::kLButton);
void rightClick(tFrameInput& gui, const VSTGUI::CView& view);
// The second press of a double click and its release, flagged as the frame flags it.
void doubleClick(tFrameInput& gui, const VSTGUI::CView& view);
// A wheel turn over the view, with Shift held when asked; what the dispatch answered.
bool wheel(tFrameInput& gui, const VSTGUI::CView& view, float distance, bool shift = false);
// Drops the package on the view; whether it was taken.
bool drop(tFrameInput& gui, const VSTGUI::CView& view, VSTGUI::IDataPackage& package);
// Gives the view the focus and presses the key; what the dispatch answered.
int32_t key(tFrameInput& gui, VSTGUI::CView& view, VstKeyCode code);

} // namespace ctl
