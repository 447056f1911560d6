#include "platform/gui/CTextEdit.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CFrame.h"
#include "platform/os/osClipboard.h"
#include "platform/os/osKeyModifiers.h"
#include "platform/os/utf.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VSTGUI {
namespace {

// The selection's colours, as desktops draw a selected text: white on a mid blue (contrast above
// 5.9 : 1), whatever the skin's field colours are.
constexpr CColor kSelectionBack{0x34, 0x65, 0xA4, 0xFF};
constexpr CColor kSelectionText{0xFF, 0xFF, 0xFF, 0xFF};
// Room between the field's edges and a text that is wider than the field.
constexpr double kScrollPad = 2.0;

bool isWordCharacter(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           c >= 0x80;
}

// The typed character, in the case the keys ask for: key codes carry letters in lower case and
// say whether Shift is held; Caps Lock comes from the platform's modifier state.
char32_t typedCase(char32_t c, const VstKeyCode& keyCode) {
    const bool shift = (keyCode.modifier & MODIFIER_SHIFT) != 0;
    const bool capsLock = (osKeyModifierFlags() & kOsModifierCapsLock) != 0;
    if (shift == capsLock) return c;
    // ASCII and Latin-1 small letters; the division sign is none, and U+00DF and U+00FF have no
    // Latin-1 capital (both lie outside the range).
    if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    return c;
}

// The character of a keypad key (Num Lock on), 0 for other virtual keys.
char32_t keypadCharacter(unsigned char virt) {
    if (virt >= VKEY_NUMPAD0 && virt <= VKEY_NUMPAD9) return U'0' + (virt - VKEY_NUMPAD0);
    switch (virt) {
    case VKEY_DECIMAL:
        return U'.';
    case VKEY_ADD:
        return U'+';
    case VKEY_SUBTRACT:
        return U'-';
    case VKEY_MULTIPLY:
        return U'*';
    case VKEY_DIVIDE:
        return U'/';
    case VKEY_EQUALS:
        return U'=';
    default:
        return 0;
    }
}

// Clipboard text as one line of well-formed UTF-8: a final line break goes, the others and tabs
// become spaces, other control characters go; malformed bytes become U+FFFD.
std::string oneLine(const std::string& text) {
    std::size_t length = text.size();
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    std::string line;
    line.reserve(length);
    for (std::size_t pos = 0; pos < length;) {
        char32_t c = utf::decodeUtf8(text.data(), length, pos);
        if (c == '\r' && pos < length && text[pos] == '\n') ++pos;
        if (c == '\r' || c == '\n' || c == '\t') c = U' ';
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
        char bytes[4];
        line.append(bytes, utf::encodeUtf8(c, bytes));
    }
    return line;
}

} // namespace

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
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    if (!fieldOpen) {
        takeFocus();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    if (buttons.isDoubleClick()) {
        // The word (or the run of spaces and signs) under the pointer; past the end, the last one.
        std::size_t position = 0;
        for (const auto& [at, x] : caretStops)
            if (at < field.size() && x <= where.x) position = at;
        position = characterStart(position);
        std::size_t start = position, end = position;
        if (position < field.size()) {
            std::size_t next = position;
            const bool word = isWordCharacter(utf::decodeUtf8(field.data(), field.size(), next));
            const auto sameKind = [&](std::size_t at) {
                std::size_t pos = at;
                return isWordCharacter(utf::decodeUtf8(field.data(), field.size(), pos)) == word;
            };
            while (start > 0 && sameKind(previousCharacter(start)))
                start = previousCharacter(start);
            while (end < field.size() && sameKind(end))
                end = nextCharacter(end);
        }
        setSelection(start, end);
        selecting = false;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    moveCaret(positionAt(where.x), (buttons.getModifierState() & kShift) != 0);
    selecting = true;
    setDirty();
    return kMouseEventHandled;
}

CMouseEventResult CTextEdit::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!selecting || !fieldOpen || !buttons.isLeftButton()) return kMouseEventNotHandled;
    moveCaret(positionAt(where.x), true);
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
    if (!frame || fieldOpen) return;
    if (frame->getFocusView() != this) frame->setFocusView(this);
    field = text;
    fieldOpen = true;
    scroll = 0.0;
    caretStops.clear();
    selectAll();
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
    selecting = false;
    field.clear();
    caret = anchor = 0;
    caretStops.clear();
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

std::string CTextEdit::getSelectedText() const {
    return field.substr(getSelectionStart(), getSelectionEnd() - getSelectionStart());
}

void CTextEdit::setSelection(std::size_t newAnchor, std::size_t newCaret) {
    anchor = characterStart(newAnchor);
    caret = characterStart(newCaret);
    setDirty();
}

void CTextEdit::selectAll() {
    setSelection(0, field.size());
}

void CTextEdit::copy() {
    if (!fieldOpen || caret == anchor) return;
    osClipboardWrite({OsClipboardItem{{OsClipboardFlavor{kOsClipboardTypeUtf8Text, getSelectedText()}}}});
}

void CTextEdit::cut() {
    if (!fieldOpen || caret == anchor) return;
    copy();
    eraseSelection();
}

void CTextEdit::paste() {
    if (!fieldOpen) return;
    std::vector<OsClipboardItem> items;
    std::string pasted;
    if (osClipboardRead(&items) && osClipboardText(items, &pasted)) replaceSelection(oneLine(pasted));
}

void CTextEdit::replaceSelection(const std::string& inserted) {
    eraseSelection();
    std::size_t length = std::min(inserted.size(), kMaxFieldBytes - std::min(field.size(), kMaxFieldBytes));
    // Cut at a whole character: back over continuation bytes.
    while (length > 0 && length < inserted.size() &&
           (static_cast<unsigned char>(inserted[length]) & 0xC0) == 0x80)
        --length;
    field.insert(caret, inserted, 0, length);
    caret += length;
    anchor = caret;
    setDirty();
}

void CTextEdit::eraseSelection() {
    const std::size_t start = getSelectionStart();
    field.erase(start, getSelectionEnd() - start);
    caret = anchor = start;
    setDirty();
}

void CTextEdit::moveCaret(std::size_t position, bool extend) {
    caret = std::min(position, field.size());
    if (!extend) anchor = caret;
}

std::size_t CTextEdit::characterStart(std::size_t position) const {
    // The last character boundary at or before the position.
    std::size_t start = 0;
    while (start < field.size()) {
        std::size_t next = start;
        utf::decodeUtf8(field.data(), field.size(), next);
        if (next > position) break;
        start = next;
    }
    return start;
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

std::size_t CTextEdit::previousWord(std::size_t position) const {
    const auto wordBefore = [&](std::size_t at) {
        std::size_t pos = previousCharacter(at);
        return isWordCharacter(utf::decodeUtf8(field.data(), field.size(), pos));
    };
    while (position > 0 && !wordBefore(position))
        position = previousCharacter(position);
    while (position > 0 && wordBefore(position))
        position = previousCharacter(position);
    return position;
}

std::size_t CTextEdit::nextWord(std::size_t position) const {
    const auto wordAt = [&](std::size_t at) {
        return isWordCharacter(utf::decodeUtf8(field.data(), field.size(), at));
    };
    while (position < field.size() && !wordAt(position))
        position = nextCharacter(position);
    while (position < field.size() && wordAt(position))
        position = nextCharacter(position);
    return position;
}

std::size_t CTextEdit::positionAt(double x) const {
    if (caretStops.empty()) return field.size();
    std::size_t best = caretStops.front().first;
    double distance = std::fabs(x - caretStops.front().second);
    for (const auto& [position, stopX] : caretStops)
        if (std::fabs(x - stopX) < distance) {
            distance = std::fabs(x - stopX);
            best = position;
        }
    // The layout may be older than the text (keys since the last drawing).
    return characterStart(best);
}

int32_t CTextEdit::onKeyDown(VstKeyCode& keyCode) {
    if (!fieldOpen) return -1;
    const bool shift = (keyCode.modifier & MODIFIER_SHIFT) != 0;
    // Control is the shortcut key on Linux; the Command key counts as well.
    const bool control = (keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND)) != 0;
    const bool selection = caret != anchor;
    switch (keyCode.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        finishEdit(true);
        return 1;
    case VKEY_ESCAPE:
        finishEdit(false);
        return 1;
    case VKEY_BACK:
        if (!selection && caret > 0) anchor = control ? previousWord(caret) : previousCharacter(caret);
        eraseSelection();
        break;
    case VKEY_DELETE:
        if (shift && !control) {
            cut();
            break;
        }
        if (!selection) anchor = control ? nextWord(caret) : nextCharacter(caret);
        eraseSelection();
        break;
    case VKEY_INSERT:
        if (control && !shift)
            copy();
        else if (shift && !control)
            paste();
        else
            return -1;
        break;
    case VKEY_LEFT:
        if (selection && !shift)
            moveCaret(getSelectionStart(), false);
        else
            moveCaret(control ? previousWord(caret) : previousCharacter(caret), shift);
        break;
    case VKEY_RIGHT:
        if (selection && !shift)
            moveCaret(getSelectionEnd(), false);
        else
            moveCaret(control ? nextWord(caret) : nextCharacter(caret), shift);
        break;
    case VKEY_HOME:
        moveCaret(0, shift);
        break;
    case VKEY_END:
        moveCaret(field.size(), shift);
        break;
    case VKEY_SPACE:
        if (control) return -1;
        replaceSelection(" ");
        break;
    case 0: {
        // A character: control characters (and the modifier-only keys that carry none) stay out.
        if (keyCode.character < 0x20 || keyCode.character == 0x7F) return -1;
        const char32_t c = utf::scalar(static_cast<uint32_t>(keyCode.character));
        if (control) {
            switch (c) {
            case U'a':
            case U'A':
                selectAll();
                break;
            case U'c':
            case U'C':
                copy();
                break;
            case U'x':
            case U'X':
                cut();
                break;
            case U'v':
            case U'V':
                paste();
                break;
            default:
                return -1;
            }
            break;
        }
        char bytes[4];
        replaceSelection(std::string(bytes, utf::encodeUtf8(typedCase(c, keyCode), bytes)));
        break;
    }
    default: {
        const char32_t c = keypadCharacter(keyCode.virt);
        if (!c || control) return -1;
        replaceSelection(std::string(1, static_cast<char>(c)));
        break;
    }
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
    // Lay out the caret positions. The kit draws without kerning, so a text's width is the sum of
    // its characters' widths, and each stop is the width of the text before it.
    context->setFont(font);
    caretStops.clear();
    caretStops.emplace_back(0, 0.0);
    double width = 0.0;
    for (std::size_t pos = 0; pos < field.size();) {
        const std::size_t start = pos;
        pos = nextCharacter(pos);
        width += context->getStringWidth(field.substr(start, pos - start).c_str());
        caretStops.emplace_back(pos, width);
    }
    // A text that fits sits where the closed field shows it; a wider one scrolls to keep the caret
    // in view.
    double left = size.left;
    const double room = size.getWidth() - 2 * kScrollPad;
    if (width <= room) {
        scroll = 0.0;
        if (horiTxtAlign == kCenterText) left += (size.getWidth() - width) / 2.0;
        if (horiTxtAlign == kRightText) left += size.getWidth() - width;
    } else {
        double caretX = 0.0;
        for (const auto& [position, x] : caretStops)
            if (position == caret) caretX = x;
        scroll = std::clamp(scroll, caretX - room, caretX);
        scroll = std::clamp(scroll, 0.0, width - room);
        left += kScrollPad - scroll;
    }
    for (auto& stop : caretStops)
        stop.second += left;
    const auto stopX = [&](std::size_t position) {
        for (const auto& [at, x] : caretStops)
            if (at == position) return x;
        return caretStops.back().second;
    };

    CRect oldClip;
    context->getClipRect(oldClip);
    const CRect fieldClip = CRect(size).bound(oldClip);
    const CRect textRect(left, size.top, left + width + size.getWidth(), size.bottom);
    context->setClipRect(fieldClip);
    context->setFontColor(fontColor);
    context->drawString(field.c_str(), textRect, kLeftText);
    if (caret != anchor) {
        // The selected characters again, in the selection's colours over its background.
        const CRect selected =
            CRect(stopX(getSelectionStart()), size.top + 1, stopX(getSelectionEnd()), size.bottom - 1)
                .bound(fieldClip);
        if (!selected.isEmpty()) {
            context->setFillColor(kSelectionBack);
            context->drawRect(selected, kDrawFilled);
            context->setClipRect(selected);
            context->setFontColor(kSelectionText);
            context->drawString(field.c_str(), textRect, kLeftText);
            context->setClipRect(fieldClip);
        }
    } else {
        // The caret: a line in the font colour, inside the field.
        const double x = std::clamp(stopX(caret), size.left + 1.0, size.right - 1.0);
        const double inset = std::max(1.0, (size.getHeight() - font->getSize()) / 2.0);
        context->setFrameColor(fontColor);
        context->setLineWidth(1.0);
        context->drawLine(CPoint(x + 0.5, size.top + inset), CPoint(x + 0.5, size.bottom - inset));
    }
    context->setClipRect(oldClip);
    setDirty(false);
}

} // namespace VSTGUI
