/*
 * Records each value report of a control as its tag and value, and counts edit begins and ends. It
 * also feeds clicks, wheel turns, drops and keys to a frame through tFrameInput, at the middle of
 * a view.
 */
#include "tests/support/controlDriver.h"

#include "platform/os/osKeyModifiers.h"

using namespace VSTGUI;

void tRecordingListener::valueChanged(CControl* control) {
    reports.push_back({control->getTag(), control->getValue()});
    // onReport runs after the report is stored, so a value it sets shows in the control but not in
    // this report.
    if (onReport) onReport(*control);
}

std::vector<float> tRecordingListener::values() const {
    std::vector<float> out;
    for (const Report& report : reports)
        out.push_back(report.value);
    return out;
}

void tRecordingListener::controlBeginEdit(CControl* control) {
    (void)control;
    ++begins;
}

void tRecordingListener::controlEndEdit(CControl* control) {
    (void)control;
    ++ends;
}

namespace ctl {

CPoint middleOf(const CView& view) {
    const CRect& size = view.getViewSize();
    // For CRect(10, 10, 40, 30) this gives (25, 20) before the conversion to frame space.
    CPoint middle((size.left + size.right) / 2, (size.top + size.bottom) / 2);
    // The view's rectangle lies in its parent's space.
    return view.localToFrame(middle);
}

void clickAt(tFrameInput& gui, CPoint where, int32_t buttons) {
    gui.down(where, buttons);
    gui.up(where, buttons);
}

void click(tFrameInput& gui, const CView& view, int32_t buttons) {
    clickAt(gui, middleOf(view), buttons);
}

void rightClick(tFrameInput& gui, const CView& view) {
    click(gui, view, kRButton);
}

void doubleClick(tFrameInput& gui, const CView& view) {
    click(gui, view, kLButton | kDoubleClick);
}

bool wheel(tFrameInput& gui, const CView& view, float distance, bool shift) {
    // Shift is set only around this wheel turn, and the modifiers are cleared to 0 afterwards, so
    // later input sees none.
    gui.setModifiers(shift ? kOsModifierShift : 0);
    const bool taken = gui.wheel(middleOf(view), distance);
    gui.setModifiers(0);
    return taken;
}

bool drop(tFrameInput& gui, const CView& view, IDataPackage& package) {
    // The frame's platform drop entry takes device pixels, so the frame-space point is converted
    // first.
    return gui.frame().platformOnDrop(&package, gui.toDevice(middleOf(view)));
}

int32_t key(tFrameInput& gui, CView& view, VstKeyCode code) {
    // Focus is set first so that the key goes to this view.
    gui.frame().setFocusView(&view);
    return gui.keyDown(code);
}

} // namespace ctl
