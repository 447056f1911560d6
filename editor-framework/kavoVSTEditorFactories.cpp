// The skinned editor's control factories. Each sizes a control from its skin image (one frame of
// a film strip), builds it with this editor as its listener, registers it and hands it back for
// the caller to add to a view. A missing image still gives the control, without a bitmap, and for
// a control sized by its image with no size; findImage has logged the miss. Sizes stay exact: a
// strip whose height the frame count does not divide gives a fractional coordinate, which the
// frame's zoom scales like any other.
#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "editor-framework/kavoVSTEditor.h"

#include <algorithm>

using namespace VSTGUI;

namespace {

// A strip of fewer than one frame would give an infinite or undefined size.
double frameCount(int n) {
    return static_cast<double>(std::max(n, 1));
}

// The rectangle (0, 0, w, h) moved to (x, y).
CRect placed(int x, int y, double w, double h) {
    return CRect(0, 0, w, h).offset(x, y);
}

} // namespace

// The registry record comes last, so that a control is found by its tag once onCreated indexes
// the registry; the caller gets the control of that record back.
template <class Control> Control* kavoVSTEditor::registered(Control* control) {
    controls.addItem(kavoVGControl(control));
    return static_cast<Control*>(controls.getItem(controls.len() - 1)->getControl());
}

// The image's rectangle at (x, y): the last control rectangle of the factories whose control keeps
// the size it is given. Empty at (x, y) for a missing image.
void kavoVSTEditor::placeLastImage(int x, int y) {
    lastControlRect = CRect(lastImageRect).offset(x, y);
}

CViewContainer* kavoVSTEditor::mkContainer(int x, int y, int w, int h, CBitmap* bitmap) {
    return new CViewContainer(placed(x, y, w, h), bitmap);
}

CViewContainer* kavoVSTEditor::mkContainer(int x, int y, int w, int h, const char* name) {
    CBitmap* image = findImage(name);
    placeLastImage(x, y);
    return new CViewContainer(placed(x, y, w, h), image);
}

CViewContainer* kavoVSTEditor::mkContainer(int x, int y, const char* name) {
    CBitmap* image = findImage(name);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight());
    return new CViewContainer(lastControlRect, image);
}

CControl* kavoVSTEditor::mkArea(int x, int y, int w, int h, int tag, CColor colour) {
    return registered(new vgcArea(placed(x, y, w, h), this, tag, colour));
}

CControl* kavoVSTEditor::mkLabel(int x, int y, int w, int h, const char* name, int tag) {
    CBitmap* image = findImage(name);
    placeLastImage(x, y);
    return registered(new vgcTextLabel(placed(x, y, w, h), this, tag, image, nullptr, 1, kNoFrame));
}

CControl* kavoVSTEditor::mkEdit(int x, int y, int w, int h, const char* name, int tag, bool returnOnly) {
    CBitmap* image = findImage(name);
    placeLastImage(x, y);
    return registered(new vgcTextEdit(placed(x, y, w, h), this, tag, image, nullptr, kNoFrame, returnOnly));
}

CControl* kavoVSTEditor::mkBack(int x, int y, const char* name, int tag, int n) {
    CBitmap* image = findImage(name);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() / frameCount(n));
    // One frame: a still picture of the strip's first frame.
    return registered(new vgcMovieBitmap(lastControlRect, this, tag, image, 1));
}

CControl* kavoVSTEditor::mkKick(int x, int y, const char* name, int tag) {
    CBitmap* image = findImage(name);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() * 0.5);
    return registered(new vgcKickButton(lastControlRect, this, tag, image));
}

CControl* kavoVSTEditor::mkOnoff2(int x, int y, const char* name, int tag) {
    CBitmap* image = findImage(name);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() * 0.5);
    return registered(new vgcOnOffButton(lastControlRect, this, tag, image, 0));
}

CControl* kavoVSTEditor::mkOnoff4(int x, int y, const char* name, int tag) {
    CBitmap* image = findImage(name);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() * 0.25);
    return registered(new vgcOnOffSwitch(lastControlRect, this, tag, image, 0, 0));
}

CControl* kavoVSTEditor::mkPlayKey(int x, int y, const char* name, int tag) {
    CBitmap* image = findImage(name);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() * 0.5);
    return registered(new vgcPlayKeyboard(lastControlRect, this, tag, image));
}

CControl* kavoVSTEditor::mkPlayOnoff2(int x, int y, const char* name, int tag) {
    CBitmap* image = findImage(name);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() * 0.5);
    return registered(new vgcPlayOnOffButton(lastControlRect, this, tag, image));
}

CControl* kavoVSTEditor::mkDrop(int x, int y, int w, int h, const char* name, int tag) {
    CBitmap* image = findImage(name);
    placeLastImage(x, y);
    return registered(
        new vgcDropdownList(placed(x, y, w, h), this, tag, image, nullptr, kNoFrame | kCheckStyle));
}

CControl* kavoVSTEditor::mkAKnob(int x, int y, const char* name, int tag, int n) {
    CBitmap* image = findImage(name);
    const int frames = std::max(n, 1);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() / frameCount(frames));
    return registered(new vgcAnimKnob(lastControlRect, this, tag, image, frames));
}

CControl* kavoVSTEditor::mkHMeter(int x, int y, const char* name, int tag) {
    CBitmap* image = findImage(name);
    // The off and the on frame stacked.
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() * 0.5);
    return registered(new vgcLvMeter(lastControlRect, this, tag, image, 0, kHorizontal | kLeft));
}

CControl* kavoVSTEditor::mkVMeter(int x, int y, const char* name, int tag) {
    CBitmap* image = findImage(name);
    // The off and the on frame side by side.
    lastControlRect = placed(x, y, lastImageRect.getWidth() * 0.5, lastImageRect.getHeight());
    return registered(new vgcLvMeter(lastControlRect, this, tag, image, 0, kVertical | kBottom));
}

CControl* kavoVSTEditor::mkHFader(int x, int y, const char* back, const char* handle, int tag, int n) {
    // The handle first: the back image is the last image afterwards.
    CBitmap* handleImage = findImage(handle);
    CBitmap* backImage = findImage(back);
    lastControlRect = placed(x, y, lastImageRect.getWidth(), lastImageRect.getHeight() / frameCount(n));
    return registered(
        new vgcFader(lastControlRect, this, tag, backImage, handleImage, kHorizontal | kLeft, CPoint(0, 0)));
}

CControl* kavoVSTEditor::mkVFader(int x, int y, const char* back, const char* handle, int tag, int n) {
    CBitmap* handleImage = findImage(handle);
    CBitmap* backImage = findImage(back);
    lastControlRect = placed(x, y, lastImageRect.getWidth() / frameCount(n), lastImageRect.getHeight());
    return registered(
        new vgcFader(lastControlRect, this, tag, backImage, handleImage, kVertical | kBottom, CPoint(0, 0)));
}

CControl* kavoVSTEditor::mkEnvComp(int x, int y, int w, int h, const char* name, int tag) {
    CBitmap* image = findImage(name);
    placeLastImage(x, y);
    // The image is the handle; the envelope display draws what lies behind it.
    return registered(new vgcMultiFaderComponent(placed(x, y, w, h), this, tag, image, nullptr));
}
