#include "editor-framework/kavoVSTEditor.h"

#include "editor-framework/controls/vgcControl.h"
#include "editor-framework/kavoUIScales.h"
#include "framework/core/kavoLog.h"
#include "framework/platform/kavoWnd.h"
#include "framework/shell/kavoVST.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

using VSTGUI::CControl;
using VSTGUI::CFrame;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// Idle calls of an editor whose plug-in keeps no audio clock are taken as this far apart.
constexpr double kIdleStepWithoutClock = 0.033;
// Answers of the scale queries while no window is open.
constexpr int kScaleWithoutWindow = 100;
constexpr int kMaxScaleWithoutWindow = 300;
// The lowest code a wheel turn reports (7.5 + distance x increment, the distance limited).
constexpr float kEventWheelLowest = 7.0f;

// The value without the event code a control folded into it. A changed text reports exactly 11;
// anything above is a drop on a value above 2 (an area's colour, a list's entry), so the drop's
// code is taken off before the wheel's and the double click's. A right click (below 0) stays.
float withoutEventCode(float value) {
    if (value == kavo::kEventTextChanged) return 0.0f;
    if (value >= kavo::kEventDrop) return value - kavo::kEventDrop;
    if (value >= kEventWheelLowest) return value - kEventWheelLowest;
    if (value >= kavo::kEventDoubleClick) return value - kavo::kEventDoubleClick;
    return value;
}

// A coordinate of the host's editor rectangle, which holds 16 bits.
int16_t rectEdge(double value) {
    constexpr double lowest = std::numeric_limits<int16_t>::min();
    constexpr double highest = std::numeric_limits<int16_t>::max();
    if (!(value >= lowest)) return static_cast<int16_t>(lowest);
    return static_cast<int16_t>(std::min(value, highest));
}

} // namespace

kavoVSTEditor::kavoVSTEditor(int width, int height, AudioEffect* effect, int parameterCount)
    : kavoVSTEditorBase(width, height, effect, parameterCount), AEffGUIEditor(effect), skin(&kavo::vgSkin()),
      appliedSkin(&kavo::vgSkin()) {
    rect = ERect{0, 0, rectEdge(height), rectEdge(width)};
    // The first editor of the process starts the shared skin afresh; later ones share what it has.
    // What an earlier editor left in it (its instance outlived by one without an editor) is given
    // back rather than forgotten.
    kavoSyncScope hold(kavoVSTSyncCS);
    if (kavoVSTNumInstances <= 1) {
        kavo::tVGSkin& shared = kavo::vgSkin();
        kavoVSTEditor::freeSkin(&shared);
        shared.name = "Default";
        shared.scalePercent = 0;
    }
    if (effect) effect->setEditor(this);
}

kavoVSTEditor::~kavoVSTEditor() {
    kavoVSTEditor::close();
    kavoVSTEditor::freeSkins();
}

// ---- Opening and closing -------------------------------------------------------------------------

void kavoVSTEditor::doBeforeOpen(void*) {
    rect.right = rectEdge(rect.left + kavoVSTEditorBase::width);
    rect.bottom = rectEdge(rect.top + kavoVSTEditorBase::height);
}

bool kavoVSTEditor::open(void* parent) {
    if (frame) {
        __log(4, true, "VST:ed:duplicate frame.");
        return false;
    }
    doBeforeOpen(parent);
    frame = new CFrame(CRect(rect.left, rect.top, rect.right, rect.bottom), this);
    frame->setKeyboardHook(this);
    // Without a display, or with a parent that is no window, nothing opens: the host may try again.
    if (!frame->open(parent)) {
        __log(4, true, "VST:ed:failed to open editor.");
        releaseFrame();
        return false;
    }
    openWindow(new kavoWnd(static_cast<void*>(frame->getPlatformView())));
    if (!doOpen(parent)) {
        __log(4, true, "VST:ed:failed to open editor.");
        return false;
    }
    // Kept only now, so that the shell reports the window open (and wants keys) only for an
    // editor that opened.
    systemWindow = parent;
    return true;
}

void kavoVSTEditor::close() {
    if (frame) {
        frame->setFocusView(nullptr);
        frame->setKeyboardHook(nullptr);
    }
    // Entries are refused and those pending dropped (doClose), and the wrapper goes before the
    // frame, so that it never points at a view that is gone.
    closeWindow();
    releaseFrame();
    AEffGUIEditor::close();
}

void kavoVSTEditor::releaseFrame() {
    if (!frame) return;
    // Whoever else still holds the frame keeps a closed, empty one: this editor forgets it either
    // way, so that the next open makes its own and the destructor's close finds nothing to touch.
    frame->close();
    frame->removeAll(true);
    frame->forget();
    frame = nullptr;
}

// ---- Idle, suspend and resume ----------------------------------------------------------------------

void kavoVSTEditor::idle() {
    if (focusDropRequested.exchange(false) && frame) {
        frame->setFocusView(nullptr);
        frame->invalid();
    }
    if (frame) doIdleBefore();
    AEffGUIEditor::idle();
    // The plug-in's clock counts the audio processed, so no audio between two calls is no time.
    auto* shell = dynamic_cast<kavoVST*>(kavoVSTEditorBase::effect);
    const double now = shell ? shell->getTimeInfoSec() : lastIdleTime + kIdleStepWithoutClock;
    if (frame) doIdleAfter(static_cast<float>(now - lastIdleTime));
    lastIdleTime = now;
}

void kavoVSTEditor::suspend() {
    focusDropRequested.store(true);
    doSuspend();
}

void kavoVSTEditor::resume() {
    focusDropRequested.store(true);
    doResume();
}

// ---- Keys ------------------------------------------------------------------------------------------

bool kavoVSTEditor::textFieldEdits() const {
    if (!frame || !frame->getFocusView()) return false;
    int32_t editing = 0;
    uint32_t size = 0;
    return frame->getAttribute(CFrame::kTextEditingAttribute, sizeof editing, &editing, size) && editing != 0;
}

int32_t kavoVSTEditor::onKeyDown(const VstKeyCode& key, CFrame*) {
    VstKeyCode code = key;
    return onKeyDown(code) ? 1 : -1;
}

int32_t kavoVSTEditor::onKeyUp(const VstKeyCode& key, CFrame*) {
    VstKeyCode code = key;
    return onKeyUp(code) ? 1 : -1;
}

bool kavoVSTEditor::onKeyDown(VstKeyCode& key) {
    if (textFieldEdits()) return false;
    return doOnKeyDown(key, key.modifier & MODIFIER_SHIFT, key.modifier & MODIFIER_ALTERNATE,
                       key.modifier & MODIFIER_COMMAND, key.modifier & MODIFIER_CONTROL);
}

bool kavoVSTEditor::onKeyUp(VstKeyCode& key) {
    if (textFieldEdits()) return false;
    return doOnKeyUp(key, key.modifier & MODIFIER_SHIFT, key.modifier & MODIFIER_ALTERNATE,
                     key.modifier & MODIFIER_COMMAND, key.modifier & MODIFIER_CONTROL);
}

// ---- The kit's calls and the control listener ----------------------------------------------------

void kavoVSTEditor::setParameter(int32_t index, float value) {
    doSetParameter(index, value);
}

void kavoVSTEditor::beginEdit(int32_t tag) {
    doBeginEdit(tag);
}

void kavoVSTEditor::endEdit(int32_t tag) {
    doEndEdit(tag);
}

void kavoVSTEditor::valueChanged(CControl* control) {
    if (!control) return;
    int tag = control->getTag();
    const float read = control->getValue();
    float value = read;
    doValueChanged(control, &tag, &value);
    value = withoutEventCode(value);
    if (value != read) control->setValue(value);
    // Reaches only a host that registered for the editor's changes; the engine hears of a change
    // through doValueChanged alone.
    if (auto* shell = dynamic_cast<kavoVST*>(kavoVSTEditorBase::effect))
        shell->setParameterToHost(tag, value);
}

// ---- The interface scale ---------------------------------------------------------------------------

int kavoVSTEditor::getSystemScale() {
    if (!window) return kScaleWithoutWindow;
    return static_cast<int>(window->getMonitorScale() * 100.0 + 0.5);
}

int kavoVSTEditor::unscaledWidth() const {
    return static_cast<int>(std::ceil((rect.right - rect.left) / scale));
}

int kavoVSTEditor::unscaledHeight() const {
    return static_cast<int>(std::ceil((rect.bottom - rect.top) / scale));
}

int kavoVSTEditor::getMaxScale() {
    if (!window) return kMaxScaleWithoutWindow;
    int monitorWidth = 0;
    int monitorHeight = 0;
    window->getMonitorSize(&monitorWidth, &monitorHeight, nullptr, nullptr);
    // Whole pixels, as setScale sizes the window: the host's frame around it must still fit.
    const int width = std::max(1, unscaledWidth());
    const int height = std::max(1, unscaledHeight());
    const int roomHeight = monitorHeight - kHostFrameRoom;
    int fitted = kUIScales[0];
    for (const int percent : kUIScales)
        if (std::trunc(width * (percent / 100.0)) <= monitorWidth &&
            std::trunc(height * (percent / 100.0)) <= roomHeight)
            fitted = percent;
    return fitted;
}

void kavoVSTEditor::setScale(int percent, int w, int h, void*) {
    if (w <= 0) w = kavoVSTEditorBase::width;
    if (h <= 0) h = kavoVSTEditorBase::height;
    // The size at the scale so far, so that the maximum is measured on this size.
    rect.right = rectEdge(rect.left + std::trunc(w * scale));
    rect.bottom = rectEdge(rect.top + std::trunc(h * scale));
    if (percent <= 1) percent = getSystemScale();
    const int maxPercent = getMaxScale();
    if (percent >= maxPercent) percent = maxPercent;
    scale = percent / 100.0;
    if (frame) frame->setZoom(scale);
    rect.right = rectEdge(rect.left + std::trunc(w * scale));
    rect.bottom = rectEdge(rect.top + std::trunc(h * scale));
}

void kavoVSTEditor::getMousePos(CPoint& point) {
    if (!frame) return;
    CPoint where;
    frame->getCurrentMouseLocation(where);
    point = CPoint(where.x / scale, where.y / scale);
}

void kavoVSTEditor::getGlobalScreenRect(CRect& out, const VSTGUI::CView* view, int dx, int dy) {
    if (!view) return;
    CRect moved = view->getViewSize();
    moved.offset(rect.left + dx, rect.top + dy);
    out = CRect(moved.left * scale, moved.top * scale, moved.right * scale, moved.bottom * scale);
}
