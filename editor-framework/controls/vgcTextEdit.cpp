#include "editor-framework/controls/vgcTextEdit.h"

#include "platform/gui/CFontDesc.h"
#include "platform/gui/CFrame.h"

#include <string>

using namespace VSTGUI;

vgcTextEdit::vgcTextEdit(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                         const char* text, long style, bool returnOnly)
    : vgcTextMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag), text,
                   background, static_cast<int32_t>(style)),
      returnOnly(returnOnly) {
    setHoriAlign(kRightText);
    if (kavo::kFontSmaller) setFont(kavo::kFontSmaller);
    setFontColor(kavo::kTextControlColour);
    setBackColor(kavo::kTextControlBackColour);
}

void vgcTextEdit::setEditingAttribute(int32_t editing) {
    if (CFrame* frame = getFrame())
        frame->setAttribute(CFrame::kTextEditingAttribute, sizeof editing, &editing);
}

CMouseEventResult vgcTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons) {
    value = 0.0f;
    const CFrame* frame = getFrame();
    // A left click in the field while it edits places the caret or selects, whatever keys are held.
    if (buttons.isLeftButton() && isFieldOpen() && frame && frame->getFocusView() == this)
        return CTextEdit::onMouseDown(where, buttons);
    if (buttons.getModifierState() != 0 && listener && listener->controlModifierClicked(this, buttons) != 0)
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (takeSharedClick(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    if (frame && frame->getFocusView() == this) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if ((getStyle() & kDoubleClickStyle) && !buttons.isDoubleClick()) {
        // A single click on a field that edits only on a double click is a plain click.
        valueChanged();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void vgcTextEdit::takeFocus() {
    CFrame* frame = getFrame();
    if (!frame || isFieldOpen()) return;
    takeText = !returnOnly;
    // The field that edited before ends first and clears the attribute; this one sets it again.
    frame->setFocusView(this);
    setEditingAttribute(1);
    CTextEdit::takeFocus();
}

void vgcTextEdit::looseFocus() {
    if (!isFieldOpen()) return;
    setEditingAttribute(0);
    const std::string before = getText();
    if (takeText) takeFieldText();
    closeField();
    value = getText() != before ? kavo::kEventTextChanged : 0.0f;
    valueChanged();
    // Ended without the frame (Escape, a direct call): the frame lets go of the field too, so that
    // the next click edits again.
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
}

int32_t vgcTextEdit::onKeyDown(VstKeyCode& keyCode) {
    if (isFieldOpen()) {
        if (keyCode.virt == VKEY_RETURN || keyCode.virt == VKEY_ENTER) {
            takeText = true;
        } else if (keyCode.virt == VKEY_ESCAPE) {
            // Through looseFocus, so that the attribute comes back to 0 and the end is reported.
            takeText = false;
            looseFocus();
            return 1;
        }
    }
    return CTextEdit::onKeyDown(keyCode);
}

void vgcTextEdit::setTextByNum(int number) {
    setText(std::to_string(number).c_str());
}

void vgcTextEdit::draw(CDrawContext* context) {
    if (isFieldOpen()) {
        // The kit's field over the whole control, with its caret.
        CTextEdit::draw(context);
    } else if (!text.empty()) {
        vgcDrawTextBox(*this, context, box, text.c_str(), size, fontColor, true);
    } else {
        CColor faint = fontColor;
        faint.alpha = static_cast<uint8_t>(faint.alpha / 2);
        vgcDrawTextBox(*this, context, box, getPlaceholderString().c_str(), size, faint, true);
    }
    setDirty(false);
}
