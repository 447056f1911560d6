/*
 * Implements the test editor declared in skinnedTestEditor.h. doOpen builds three coloured panels
 * and three controls into the frame, registering the controls through addControl. Each hook
 * records what it received in the public vectors and counters, and forwards to the base where it
 * has behaviour of its own. doClose empties the registry and nulls the control pointers before the
 * base closes the frame, so a later open starts from an empty registry.
 */
#include "tests/support/skinnedTestEditor.h"

#include "platform/gui/CDrawContext.h"

using namespace VSTGUI;
using namespace skinnedTestLayout;

// Uses the same 0.5 threshold as the header's colours. Clearing the dirty flag after painting
// means the view is redrawn only once something marks it dirty again.
void tLevelControl::draw(CDrawContext* context) {
    context->setFillColor(value < 0.5f ? kLevelLow : kLevelHigh);
    context->drawRect(getViewSize(), kDrawFilled);
    setDirty(false);
}

// Counts the call before forwarding, so the stored value and the base's handling of it stay as
// CControl makes them.
void tLevelControl::setValue(float newValue) {
    ++setValueCalls;
    CControl::setValue(newValue);
}

tSkinnedTestEditor::tSkinnedTestEditor(AudioEffect* effect)
    : kavoVSTEditor(kWidth, kHeight, effect, kParamCount) {}

tSkinnedTestEditor::~tSkinnedTestEditor() {
    // The hooks of this class, not the base's, must see the last close.
    tSkinnedTestEditor::close();
}

namespace {

CViewContainer* panel(const CRect& size, const CColor& colour) {
    auto* made = new CViewContainer(size);
    made->setBackgroundColor(colour);
    return made;
}

} // namespace

// Counted even when openAnswer refuses, so tests can tell a refused open from no open. The hot
// area goes into greenPanel, which is why kHotArea is given in the panel's coordinates. onOpen
// runs after the built-in controls and before onCreated.
bool tSkinnedTestEditor::doOpen(void*) {
    ++opens;
    if (!openAnswer) return false;
    frame->setBackgroundColor(kBackground);
    add(panel(kRedPanel, kRed));
    greenPanel = add(panel(kGreenPanel, kGreen));
    add(panel(kBluePanel, kBlue));
    hotArea = addControl(new vgcControl(kHotArea, this, kHotTag, nullptr), greenPanel);
    level = addControl(new tLevelControl(kLevelArea, this, kLevelTag));
    text = addControl(new CTextEdit(kTextArea, this, kTextTag, nullptr, nullptr, kNoFrame));
    text->setBackColor(kTextBack);
    if (onOpen) onOpen(*this);
    onCreated();
    return true;
}

// Nulling the pointers lets tests see null while the editor is closed instead of views that left
// with the frame.
void tSkinnedTestEditor::doClose() {
    ++closes;
    // The views go with the frame that close gives up; the next open registers its own.
    controls.removeAll();
    sortedControls.removeAll();
    greenPanel = nullptr;
    level = nullptr;
    hotArea = nullptr;
    text = nullptr;
    kavoVSTEditor::doClose();
}

void tSkinnedTestEditor::doIdleAfter(float elapsed) {
    idleAfter.push_back(elapsed);
}

void tSkinnedTestEditor::doSuspend() {
    ++suspends;
}

void tSkinnedTestEditor::doResume() {
    ++resumes;
}

bool tSkinnedTestEditor::doOnKeyDown(VstKeyCode& key, bool shift, bool alternate, bool command,
                                     bool control) {
    keys.push_back({true, key, shift, alternate, command, control});
    return keyAnswer;
}

bool tSkinnedTestEditor::doOnKeyUp(VstKeyCode& key, bool shift, bool alternate, bool command, bool control) {
    keys.push_back({false, key, shift, alternate, command, control});
    return keyAnswer;
}

// Records before calling onValueChanged, so `changes` keeps the tag and value as they arrived even
// when the callback rewrites them.
void tSkinnedTestEditor::doValueChanged(CControl* control, int* tag, float* value) {
    changes.push_back({*tag, *value});
    if (onValueChanged) onValueChanged(control, tag, value);
}

// Records the index, then lets the base apply the change as usual.
void tSkinnedTestEditor::applyParamChange(int index, void* value) {
    appliedTags.push_back(index);
    kavoVSTEditor::applyParamChange(index, value);
}
