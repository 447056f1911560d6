#include "platform/gui/kitTextField.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"
#include "platform/os/osClipboard.h"
#include "platform/os/osKeyModifiers.h"
#include "platform/os/utf.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI {
namespace {

// The selection's colours, as desktops draw a selected text: white on a mid blue (contrast above
// 5.9 : 1), whatever the field's own colours are.
constexpr CColor kSelectionBack{0x34, 0x65, 0xA4, 0xFF};
constexpr CColor kSelectionText{0xFF, 0xFF, 0xFF, 0xFF};
// Room between the box's edges and a text that is wider than the box.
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

// Text as one line of well-formed UTF-8: a final line break goes, the others and tabs become
// spaces, other control characters go; malformed bytes become U+FFFD.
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

std::string encoded(char32_t c) {
    char bytes[4];
    return std::string(bytes, utf::encodeUtf8(c, bytes));
}

} // namespace

void KitTextField::setText(const std::string& text) {
    field = text;
    scroll = 0.0;
    caretStops.clear();
    selectAll();
}

std::string KitTextField::selectedText() const {
    return field.substr(selectionStart(), selectionEnd() - selectionStart());
}

void KitTextField::setSelection(std::size_t newAnchor, std::size_t newCaret) {
    anchor = characterStart(newAnchor);
    caretAt = characterStart(newCaret);
}

void KitTextField::selectAll() {
    setSelection(0, field.size());
}

void KitTextField::copy() {
    if (caretAt == anchor) return;
    osClipboardWrite({OsClipboardItem{{OsClipboardFlavor{kOsClipboardTypeUtf8Text, selectedText()}}}});
}

void KitTextField::cut() {
    if (caretAt == anchor) return;
    copy();
    eraseSelection();
}

void KitTextField::paste() {
    std::vector<OsClipboardItem> items;
    std::string pasted;
    if (osClipboardRead(&items) && osClipboardText(items, &pasted)) replaceSelection(oneLine(pasted));
}

void KitTextField::insert(const std::string& text) {
    replaceSelection(oneLine(text));
}

void KitTextField::replaceSelection(const std::string& inserted) {
    eraseSelection();
    std::size_t length = std::min(inserted.size(), kMaxBytes - std::min(field.size(), kMaxBytes));
    // Cut at a whole character: back over continuation bytes.
    while (length > 0 && length < inserted.size() &&
           (static_cast<unsigned char>(inserted[length]) & 0xC0) == 0x80)
        --length;
    field.insert(caretAt, inserted, 0, length);
    caretAt += length;
    anchor = caretAt;
}

void KitTextField::eraseSelection() {
    const std::size_t start = selectionStart();
    field.erase(start, selectionEnd() - start);
    caretAt = anchor = start;
}

void KitTextField::moveCaret(std::size_t position, bool extend) {
    caretAt = std::min(position, field.size());
    if (!extend) anchor = caretAt;
}

std::size_t KitTextField::characterStart(std::size_t position) const {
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

std::size_t KitTextField::previousCharacter(std::size_t position) const {
    // Walks from the start so that a malformed sequence steps back as one piece, as it decodes.
    std::size_t start = 0, pos = 0;
    while (pos < position) {
        start = pos;
        utf::decodeUtf8(field.data(), field.size(), pos);
    }
    return start;
}

std::size_t KitTextField::nextCharacter(std::size_t position) const {
    if (position >= field.size()) return field.size();
    utf::decodeUtf8(field.data(), field.size(), position);
    return position;
}

std::size_t KitTextField::previousWord(std::size_t position) const {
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

std::size_t KitTextField::nextWord(std::size_t position) const {
    const auto wordAt = [&](std::size_t at) {
        return isWordCharacter(utf::decodeUtf8(field.data(), field.size(), at));
    };
    while (position < field.size() && !wordAt(position))
        position = nextCharacter(position);
    while (position < field.size() && wordAt(position))
        position = nextCharacter(position);
    return position;
}

std::size_t KitTextField::positionAt(double x) const {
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

void KitTextField::press(double x, bool extend, bool doubleClick) {
    if (!doubleClick) {
        moveCaret(positionAt(x), extend);
        return;
    }
    // The word (or the run of spaces and signs) under the pointer; past the end, the last one.
    std::size_t position = 0;
    for (const auto& [at, stopX] : caretStops)
        if (at < field.size() && stopX <= x) position = at;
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
}

void KitTextField::drag(double x) {
    moveCaret(positionAt(x), true);
}

KitTextField::KeyResult KitTextField::onKey(const VstKeyCode& keyCode, bool charactersAsText) {
    const bool shift = (keyCode.modifier & MODIFIER_SHIFT) != 0;
    // Control is the shortcut key on Linux; the Command key counts as well.
    const bool control = (keyCode.modifier & (MODIFIER_CONTROL | MODIFIER_COMMAND)) != 0;
    const bool selection = caretAt != anchor;
    switch (keyCode.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        return KeyResult::confirm;
    case VKEY_ESCAPE:
        return KeyResult::cancel;
    case VKEY_BACK:
        if (!selection && caretAt > 0) anchor = control ? previousWord(caretAt) : previousCharacter(caretAt);
        eraseSelection();
        break;
    case VKEY_DELETE:
        if (shift && !control) {
            cut();
            break;
        }
        if (!selection) anchor = control ? nextWord(caretAt) : nextCharacter(caretAt);
        eraseSelection();
        break;
    case VKEY_INSERT:
        if (control && !shift)
            copy();
        else if (shift && !control)
            paste();
        else
            return KeyResult::ignored;
        break;
    case VKEY_LEFT:
        if (selection && !shift)
            moveCaret(selectionStart(), false);
        else
            moveCaret(control ? previousWord(caretAt) : previousCharacter(caretAt), shift);
        break;
    case VKEY_RIGHT:
        if (selection && !shift)
            moveCaret(selectionEnd(), false);
        else
            moveCaret(control ? nextWord(caretAt) : nextCharacter(caretAt), shift);
        break;
    case VKEY_HOME:
        moveCaret(0, shift);
        break;
    case VKEY_END:
        moveCaret(field.size(), shift);
        break;
    case VKEY_SPACE:
        if (control) return KeyResult::ignored;
        if (!charactersAsText) replaceSelection(" ");
        break;
    case 0: {
        // A character: control characters (and the modifier-only keys that carry none) stay out.
        if (keyCode.character < 0x20 || keyCode.character == 0x7F) return KeyResult::ignored;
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
                return KeyResult::ignored;
            }
            break;
        }
        if (!charactersAsText) replaceSelection(encoded(typedCase(c, keyCode)));
        break;
    }
    default: {
        const char32_t c = keypadCharacter(keyCode.virt);
        if (!c || control) return KeyResult::ignored;
        replaceSelection(encoded(c));
        break;
    }
    }
    return KeyResult::edited;
}

void KitTextField::draw(CDrawContext& context, const CRect& box, CFontDesc* font, const CColor& color,
                        CHoriTxtAlign align, bool focused) {
    // Lay out the caret positions. The kit draws without kerning, so a text's width is the sum of
    // its characters' widths, and each stop is the width of the text before it.
    context.setFont(font);
    caretStops.clear();
    caretStops.emplace_back(0, 0.0);
    double width = 0.0;
    for (std::size_t pos = 0; pos < field.size();) {
        const std::size_t start = pos;
        pos = nextCharacter(pos);
        width += context.getStringWidth(field.substr(start, pos - start).c_str());
        caretStops.emplace_back(pos, width);
    }
    double left = box.left;
    const double room = box.getWidth() - 2 * kScrollPad;
    if (width <= room) {
        scroll = 0.0;
        if (align == kCenterText) left += (box.getWidth() - width) / 2.0;
        if (align == kRightText) left += box.getWidth() - width;
    } else {
        double caretX = 0.0;
        for (const auto& [position, x] : caretStops)
            if (position == caretAt) caretX = x;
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
    context.getClipRect(oldClip);
    const CRect fieldClip = CRect(box).bound(oldClip);
    const CRect textRect(left, box.top, left + width + box.getWidth(), box.bottom);
    context.setClipRect(fieldClip);
    context.setFontColor(color);
    context.drawString(field.c_str(), textRect, kLeftText);
    if (focused && caretAt != anchor) {
        // The selected characters again, in the selection's colours over its background.
        const CRect selected =
            CRect(stopX(selectionStart()), box.top + 1, stopX(selectionEnd()), box.bottom - 1)
                .bound(fieldClip);
        if (!selected.isEmpty()) {
            context.setFillColor(kSelectionBack);
            context.drawRect(selected, kDrawFilled);
            context.setClipRect(selected);
            context.setFontColor(kSelectionText);
            context.drawString(field.c_str(), textRect, kLeftText);
            context.setClipRect(fieldClip);
        }
    } else if (focused) {
        // The caret: a line in the text's colour, inside the box.
        const double x = std::clamp(stopX(caretAt), box.left + 1.0, box.right - 1.0);
        const double inset = std::max(1.0, (box.getHeight() - font->getSize()) / 2.0);
        context.setFrameColor(color);
        context.setLineWidth(1.0);
        context.drawLine(CPoint(x + 0.5, box.top + inset), CPoint(x + 0.5, box.bottom - inset));
    }
    context.setClipRect(oldClip);
}

} // namespace VSTGUI
