#include "platform/gui/CTextEdit.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CFrame.h"
#include "platform/os/utf.h"

#include <algorithm>

namespace VSTGUI {

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const char* text,
                     CBitmap* background, int32_t style)
    : CTextLabel(size, text, background, style) {
    setListener(listener);
    setTag(tag);
}

void CTextEdit::setPlaceholderString(const char* text) {
    placeholder = text ? text : "";
    setDirty();
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    if (!fieldOpen) takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus() {
    CFrame* frame = getFrame();
    if (!frame || fieldOpen) return;
    if (frame->getFocusView() != this) frame->setFocusView(this);
    field = text;
    caret = field.size();
    fieldOpen = true;
    setDirty();
}

void CTextEdit::looseFocus() {
    if (!fieldOpen) return;
    takeFieldText();
    closeField();
}

void CTextEdit::takeFieldText() {
    if (!fieldOpen || field == text) return;
    setText(field.c_str());
    valueChanged();
}

void CTextEdit::closeField() {
    if (!fieldOpen) return;
    fieldOpen = false;
    field.clear();
    caret = 0;
    setDirty();
}

void CTextEdit::finishEdit(bool keepText) {
    if (!keepText) closeField();
    CFrame* frame = getFrame();
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr); // loses the focus, which takes the text when still open
    else
        looseFocus();
}

std::size_t CTextEdit::previousCharacter(std::size_t position) const {
    // Walks from the start so that a malformed sequence steps back as one piece, as it decodes.
    std::size_t start = 0, pos = 0;
    while (pos < position) {
        start = pos;
        utf::decodeUtf8(field.data(), field.size(), pos);
    }
    return start;
}

std::size_t CTextEdit::nextCharacter(std::size_t position) const {
    if (position >= field.size()) return field.size();
    utf::decodeUtf8(field.data(), field.size(), position);
    return position;
}

void CTextEdit::insert(char32_t character) {
    char bytes[4];
    const std::size_t count = utf::encodeUtf8(character, bytes);
    field.insert(caret, bytes, count);
    caret += count;
}

int32_t CTextEdit::onKeyDown(VstKeyCode& keyCode) {
    if (!fieldOpen) return -1;
    switch (keyCode.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        finishEdit(true);
        return 1;
    case VKEY_ESCAPE:
        finishEdit(false);
        return 1;
    case VKEY_BACK:
        if (caret > 0) {
            const std::size_t start = previousCharacter(caret);
            field.erase(start, caret - start);
            caret = start;
        }
        break;
    case VKEY_DELETE:
        field.erase(caret, nextCharacter(caret) - caret);
        break;
    case VKEY_LEFT:
        caret = caret > 0 ? previousCharacter(caret) : 0;
        break;
    case VKEY_RIGHT:
        caret = nextCharacter(caret);
        break;
    case VKEY_HOME:
        caret = 0;
        break;
    case VKEY_END:
        caret = field.size();
        break;
    case VKEY_SPACE:
        insert(U' ');
        break;
    case 0:
        // A character: control characters (and the modifier-only keys that carry none) stay out.
        if (keyCode.character < 0x20 || keyCode.character == 0x7F) return -1;
        insert(utf::scalar(static_cast<uint32_t>(keyCode.character)));
        break;
    default:
        return -1;
    }
    setDirty();
    return 1;
}

int32_t CTextEdit::onKeyUp(VstKeyCode& keyCode) {
    (void)keyCode;
    return fieldOpen ? 1 : -1;
}

void CTextEdit::draw(CDrawContext* context) {
    drawBack(context);
    if (!fieldOpen) {
        if (!text.empty()) {
            drawPlatformText(context, text.c_str(), size);
        } else if (!placeholder.empty()) {
            const CColor full = fontColor;
            fontColor.alpha = static_cast<uint8_t>(full.alpha / 2);
            drawPlatformText(context, placeholder.c_str(), size);
            fontColor = full;
        }
        setDirty(false);
        return;
    }
    // The field: its text with the alignment, and the caret as a line in the font colour.
    drawPlatformText(context, field.c_str(), size);
    context->setFont(font);
    const double width = context->getStringWidth(field.c_str());
    const double before = context->getStringWidth(field.substr(0, caret).c_str());
    double x = size.left + before;
    if (horiTxtAlign == kCenterText) x += (size.getWidth() - width) / 2.0;
    if (horiTxtAlign == kRightText) x += size.getWidth() - width;
    x = std::clamp(x, size.left + 1.0, size.right - 1.0);
    const double inset = std::max(1.0, (size.getHeight() - font->getSize()) / 2.0);
    context->setFrameColor(fontColor);
    context->setLineWidth(1.0);
    context->drawLine(CPoint(x + 0.5, size.top + inset), CPoint(x + 0.5, size.bottom - inset));
    setDirty(false);
}

} // namespace VSTGUI
