/*
 * Builds a test editor that places one control from each control factory on a panel, plus an
 * envelope display with its attack and release handles, over the "Default" skin that writeSkin
 * writes from images(). The constructor builds the lookup tables that hold the envelope curve.
 * render opens the editor on its first call, which runs doOpen to build the views, and then idles
 * so that the frame draws. writePNG and pixel read that frame. doClose empties every record of the
 * views before the base class closes the frame. The destructor closes the editor before it undoes
 * vgcCustomInit.
 */
#include "tests/support/demoEditor.h"

#include "dsp/lookupTables.h"
#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/controls/vgcEnvAR.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "platform/gui/CBitmap.h"
#include "tests/support/guiHarness.h"

using namespace VSTGUI;
using namespace demoLayout;

namespace {

// The curve's length as the envelope display reads it: entries 1 to 257 of the table.
constexpr unsigned kCurveLength = 256;
constexpr CColor kAreaColour = {90, 40, 120, 255};

} // namespace

// Built once, on the first call. Each entry gives the name, width, height, frame count and the
// scales 1 and 2. The knob's height is 40 x kKnobFrames, so 31 frames of 40 pixels give 1240. The
// trailing true fills the field that the editor fixture sets from a side-by-side frame layout.
const std::vector<tTestImage>& tDemoEditor::images() {
    static const std::vector<tTestImage> list = {
        {"panel", kWidth, kHeight, 1, {1, 2}}, {"box", 120, 50, 1, {1, 2}},
        {"label", 100, 20, 1, {1, 2}},         {"edit", 100, 20, 1, {1, 2}},
        {"drop", 100, 20, 1, {1, 2}},          {"back", 40, 80, 2, {1, 2}},
        {"kick", 30, 40, 2, {1, 2}},           {"onoff", 30, 40, 2, {1, 2}},
        {"switch", 30, 80, 4, {1, 2}},         {"key", 20, 80, 2, {1, 2}},
        {"play", 30, 40, 2, {1, 2}},           {"knob", 40, 40 * kKnobFrames, kKnobFrames, {1, 2}},
        {"hmeter", 100, 20, 2, {1, 2}},        {"vmeter", 20, 100, 2, {1, 2}, true},
        {"hfader", 120, 24, 2, {1, 2}},        {"hhandle", 10, 10, 1, {1, 2}},
        {"vfader", 24, 120, 2, {1, 2}, true},  {"vhandle", 10, 10, 1, {1, 2}},
        {"envback", 190, 60, 1, {1, 2}},       {"envhandle", 8, 10, 1, {1, 2}},
    };
    return list;
}

// The && stops at the first write that fails, so no skin is written without its list and no
// colours are written without the skin.
bool tDemoEditor::writeSkin(const tTestSkinWriter& skins) {
    return skins.writeList(images()) && skins.writeSkin("Default", images()) &&
           skins.writeColors("Default", {{"font-default", "FFFFFFFF"}, {"back-default", "202020FF"}});
}

tDemoEditor::tDemoEditor(AudioEffect* effect, const std::string& skinsRoot, int percent)
    : kavoVSTEditor(kWidth, kHeight, effect, kParamCount), percent(percent) {
    this->skinsRoot = skinsRoot.c_str();
    // The tables must exist before doOpen hands curveEnvelope to the envelope display.
    buildLookupTables();
    vgcCustomInit();
}

tDemoEditor::~tDemoEditor() {
    // This class's doClose, not the base's, must see the last close.
    tDemoEditor::close();
    vgcCustomClose();
}

// After forget, only the container's reference keeps the view alive. The pointer noted in built
// owns nothing and is good only while the container holds the view.
template <class View> View* tDemoEditor::place(const char* what, View* view, CViewContainer* into) {
    into->addView(view);
    view->forget();
    built.emplace_back(what, view);
    return view;
}

bool tDemoEditor::doOpen(void*) {
    // findImage and the skin depend on the image list, so the list must be loaded before setSkin.
    loadImageList();
    setSkin("Default", percent);

    // The panel goes into the frame, and every later view goes into the panel.
    CViewContainer* panel = place("mkContainer(name)", mkContainer(0, 0, "panel"), frame);
    // Each control takes the next tag in build order: the area gets 0 and the label 1. The
    // containers take no tag.
    int tag = 0;
    place("mkContainer(w, h, name)", mkContainer(10, 10, 120, 50, "box"), panel);
    // The same box image, this time passed as a bitmap instead of a name.
    place("mkContainer(w, h, bitmap)", mkContainer(140, 10, 120, 50, findImage("box")), panel);
    place("mkArea", mkArea(270, 10, 140, 50, tag++, kAreaColour), panel);

    auto* label =
        place("mkLabel", static_cast<vgcTextLabel*>(mkLabel(10, 70, 100, 20, "label", tag++)), panel);
    label->setText("Label");
    auto* edit =
        place("mkEdit", static_cast<vgcTextEdit*>(mkEdit(120, 70, 100, 20, "edit", tag++, true)), panel);
    edit->setText("120");
    auto* drop =
        place("mkDrop", static_cast<vgcDropdownList*>(mkDrop(230, 70, 100, 20, "drop", tag++)), panel);
    drop->addEntry("First");
    drop->addEntry("Second");
    drop->setValue(1.0f);
    place("mkBack", mkBack(340, 70, "back", tag++, 2), panel);

    place("mkKick", mkKick(10, 110, "kick", tag++), panel);
    place("mkOnoff2", mkOnoff2(50, 110, "onoff", tag++), panel)->setValue(1.0f);
    place("mkOnoff4", mkOnoff4(90, 110, "switch", tag++), panel);
    place("mkPlayKey", mkPlayKey(130, 110, "key", tag++), panel);
    place("mkPlayOnoff2", mkPlayOnoff2(160, 110, "play", tag++), panel);
    knob = place("mkAKnob", mkAKnob(200, 110, "knob", tag++, kKnobFrames), panel);
    knob->setValue(0.5f);
    place("mkHMeter", mkHMeter(250, 110, "hmeter", tag++), panel)->setValue(0.6f);
    place("mkVFader", mkVFader(340, 110, "vfader", "vhandle", tag++, 2), panel)->setValue(0.3f);
    place("mkVMeter", mkVMeter(380, 110, "vmeter", tag++), panel)->setValue(0.8f);
    place("mkHFader", mkHFader(10, 170, "hfader", "hhandle", tag++, 2), panel)->setValue(0.7f);

    // The display goes under its points, which stay where the mouse finds them.
    CBitmap* envelopeBack = findImage("envback");
    // The handles are made before the display because its constructor takes them. They are placed
    // only after the display.
    auto* attack = static_cast<vgcMultiFaderComponent*>(mkEnvComp(140, 170, 60, 10, "envhandle", tag++));
    auto* release = static_cast<vgcMultiFaderComponent*>(mkEnvComp(140, 170, 120, 10, "envhandle", tag++));
    envelope =
        place("vgcEnvAR", new vgcEnvAR(CRect(140, 170, 330, 230), envelopeBack, attack, release), panel);
    place("mkEnvComp", attack, panel);
    place("mkEnvComp", release, panel);
    envelope->setCurve(curveEnvelope, kCurveLength);
    envelope->setComponentValue(vgcEnvAR::kAttack, 0.4f);
    envelope->setComponentY(vgcEnvAR::kAttack, 1.0f);
    envelope->setComponentValue(vgcEnvAR::kRelease, 0.5f);
    envelope->setComponentY(vgcEnvAR::kRelease, 0.2f);

    onCreated();
    return true;
}

// Without these steps, the control lists and the public pointers would be left pointing at views
// that the frame frees.
void tDemoEditor::doClose() {
    // The views go with the frame that close gives up.
    controls.removeAll();
    sortedControls.removeAll();
    built.clear();
    knob = nullptr;
    envelope = nullptr;
    kavoVSTEditor::doClose();
}

bool tDemoEditor::render() {
    // Opens only when no frame exists yet, so later calls just draw again. parentWindow stands in
    // for the host's parent handle.
    if (!frame && !open(&parentWindow)) return false;
    idle();
    return true;
}

std::string tDemoEditor::writePNG(const std::string& name) const {
    // Without a frame, nothing is written and the path is empty.
    return frame ? tDumpFramePNG(*frame, name) : std::string();
}

CColor tDemoEditor::pixel(CPoint where) const {
    // Before the editor opens, the result is transparent.
    return frame ? tFramePixel(*frame, where) : kTransparentCColor;
}
