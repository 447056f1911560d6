/*
 * Draws the test editor: a grey frame with three fixed colour areas and a switch that alternates
 * between yellow and magenta on each left press. It also supplies the plug-in entry that builds
 * the test synth with this editor attached.
 */
#include "tests/support/testSynth/TestSynthEditor.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/vst24/vstEntry.h"
#include "tests/support/testSynth/TestSynth.h"

using namespace VSTGUI;
using namespace TestSynthEditorLayout;

namespace {

class ColourArea : public CView {
public:
    ColourArea(const CRect& size, const CColor& colour) : CView(size), colour(colour) {}
    // Fills the view's whole rectangle with one colour; the colour field is protected so the
    // switch can change it.
    void draw(CDrawContext* context) override {
        context->setFillColor(colour);
        context->drawRect(getViewSize(), kDrawFilled);
    }

protected:
    CColor colour;
};

// Changes colour at every press.
class ColourSwitch : public ColourArea {
public:
    explicit ColourSwitch(const CRect& size) : ColourArea(size, kYellow) {}
    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
        // Other buttons are left unhandled, so they pass on to whatever else takes them.
        if (!buttons.isLeftButton()) return kMouseEventNotHandled;
        colour = colour == kYellow ? kMagenta : kYellow;
        // Marks the view for redraw; without this the new colour would not show until something
        // else repainted it.
        setDirty(true);
        return kMouseEventHandled;
    }
};

class TestSynthWithEditor : public TestSynth {
public:
    explicit TestSynthWithEditor(audioMasterCallback hostCallback) : TestSynth(hostCallback) {
        setEditor(new TestSynthEditor(this));
    }
};

} // namespace

TestSynthEditor::TestSynthEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
    // rect's fields run top, left, bottom, right, hence kHeight before kWidth.
    rect = {0, 0, kHeight, kWidth};
}

bool TestSynthEditor::open(void* parent) {
    if (!AEffGUIEditor::open(parent)) return false;
    frame = new CFrame(CRect(0, 0, kWidth, kHeight), this);
    frame->setBackgroundColor(kBackground);
    CView* views[] = {new ColourArea(kRedArea, kRed), new ColourArea(kGreenArea, kGreen),
                      new ColourArea(kBlueArea, kBlue), new ColourSwitch(kSwitchArea)};
    for (CView* view : views) {
        frame->addView(view);
        view->forget();
    }
    if (!frame->open(parent)) {
        // close tears down the frame just built, so a failed open leaves no half-made window
        // behind.
        close();
        return false;
    }
    return true;
}

AudioEffect* createEffectInstance(audioMasterCallback hostCallback) {
    return new TestSynthWithEditor(hostCallback);
}
