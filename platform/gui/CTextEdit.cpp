/*
 * Makes a text label editable through an inline KitTextField that edits a copy of the text. A
 * first click calls takeFocus, which makes this the frame's focus view, sets fieldOpen and loads
 * the field. While the field is open, mouse and key events go to it. Return or Escape reach
 * finishEdit, and a loss of focus reaches looseFocus, which takes the field's text with
 * takeFieldText and then closes the field with closeField. fieldOpen gates nearly every method;
 * selecting marks a drag under way.
 */
#include "platform/gui/CTextEdit.h"

#include "platform/gui/CFrame.h"

namespace VSTGUI {

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const char* text,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style) {
    // The label's constructor takes no listener or tag, so they are set here.
    setListener(listener);
    setTag(tag);
}

void CTextEdit::setPlaceholderString(const char* text) {
    placeholder = text ? text : "";
    setDirty();
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    if (!fieldOpen) {
        takeFocus();
        // The click that opens the field does not also place the caret, and needs no move or up
        // events.
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    edit.press(where.x, (buttons.getModifierState() & kShift) != 0, buttons.isDoubleClick());
    setDirty();
    // A double click ends here, so no drag follows it.
    if (buttons.isDoubleClick()) {
        selecting = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    selecting = true;
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!selecting || !fieldOpen || !buttons.isLeftButton()) return kMouseEventNotHandled;
    edit.drag(where.x);
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseUp(CPoint& where, const CButtonState& buttons) {
    (void)where;
    (void)buttons;
    if (!selecting) return kMouseEventNotHandled;
    selecting = false;
    return kMouseEventHandled;
}

void CTextEdit::takeFocus() {
    CFrame* frame = getFrame();
    // Without a frame nothing opens; a field already open is not reloaded, so edits in progress
    // are kept.
    if (!frame || fieldOpen) return;
    if (frame->getFocusView() != this) frame->setFocusView(this);
    fieldOpen = true;
    edit.setText(text);
    setDirty();
}

void CTextEdit::looseFocus() {
    if (!fieldOpen) return;
    takeFieldText();
    closeField();
}

void CTextEdit::takeFieldText() {
    // Nothing is reported when the field is closed or its text matches the control's.
    if (!fieldOpen || edit.text() == text) return;
    setText(edit.text().c_str());
    valueChanged();
}

void CTextEdit::closeField() {
    if (!fieldOpen) return;
    fieldOpen = false;
    selecting = false;
    // The field is emptied, so the next opening loads the control's text afresh.
    edit.setText("");
    setDirty();
}

void CTextEdit::finishEdit(bool keepText) {
    // Escape closes the field first, so the focus loss that follows finds it closed and takes no
    // text.
    if (!keepText) closeField();
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr); // loses the focus, which takes the text when still open
    else
        looseFocus();
}

void CTextEdit::setSelection(std::size_t newAnchor, std::size_t newCaret) {
    edit.setSelection(newAnchor, newCaret);
    setDirty();
}

void CTextEdit::selectAll() {
    edit.selectAll();
    setDirty();
}

void CTextEdit::copy() {
    if (fieldOpen) edit.copy();
}

void CTextEdit::cut() {
    if (!fieldOpen) return;
    edit.cut();
    setDirty();
}

void CTextEdit::paste() {
    if (!fieldOpen) return;
    edit.paste();
    setDirty();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& keyCode) {
    // Returning -1 leaves the key unhandled while the field is closed.
    if (!fieldOpen) return -1;
    switch (edit.onKey(keyCode)) {
    case KitTextField::KeyResult::confirm:
        finishEdit(true);
        return 1;
    case KitTextField::KeyResult::cancel:
        finishEdit(false);
        return 1;
    case KitTextField::KeyResult::ignored:
        return -1;
    case KitTextField::KeyResult::edited:
        break;
    }
    setDirty();
    return 1;
}

int32_t CTextEdit::onKeyUp(VstKeyCode& keyCode) {
    (void)keyCode;
    // Key releases are consumed only while the field is open.
    return fieldOpen ? 1 : -1;
}

void CTextEdit::draw(CDrawContext* context) {
    drawBack(context);
    if (!fieldOpen) {
        if (!text.empty()) {
            drawPlatformText(context, text.c_str(), size);
        } else if (!placeholder.empty()) {
            const CColor full = fontColor;
            // The placeholder is drawn at half the font colour's alpha, and the colour is restored
            // right after so the real text keeps full strength.
            fontColor.alpha = static_cast<uint8_t>(full.alpha / 2);
            drawPlatformText(context, placeholder.c_str(), size);
            fontColor = full;
        }
        setDirty(false);
        return;
    }
    // A text that fits sits where the closed field shows it; a wider one scrolls to keep the caret
    // in view.
    edit.draw(*context, size, font, fontColor, horiTxtAlign, true);
    setDirty(false);
}

} // namespace VSTGUI
