/*
 * The kit's message box. The constructor does all the layout once: it wraps the informative text
 * to a fixed width with a measuring context, sizes each button to its caption and places the icon,
 * title, text and buttons. After that, keys, clicks and the wheel only move the focus, the pressed
 * look and the scroll position, and set `dirty` so that draw repaints. A button press or cancel
 * sets `result` and `done`. runKitAlert runs the box through x11RunDialog and returns its answer.
 */
#include "platform/gui/kitMessageBox.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace VSTGUI {
namespace {

using namespace dialogLook;
const CColor kScrollColor = {150, 150, 150, 255};
const CColor kCriticalColor = {190, 32, 32, 255};
const CColor kWarningColor = {232, 164, 0, 255};
const CColor kInfoColor = {36, 96, 196, 255};
const CColor kWhite = {255, 255, 255, 255};

constexpr double kPad = 16;
constexpr double kIcon = 36;
constexpr double kTextWidth = 380;
constexpr double kTitleSize = 15;
constexpr double kTextSize = 13;
constexpr double kLineHeight = 18;
// The most text lines in sight; longer text scrolls, with a scroll bar beside it.
constexpr int kMostLines = 16;
constexpr double kButtonHeight = 30;
constexpr double kButtonMinWidth = 88;
constexpr double kButtonGap = 10;

// UTF-8 continuation bytes have the form 10xxxxxx, so a character is its lead byte plus the
// continuation bytes after it.
bool continuationByte(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

// Breaks a word that alone is wider than the width between whole characters.
void breakWord(const std::string& word, double width,
               const std::function<double(const std::string&)>& measure, std::vector<std::string>& out) {
    std::string line;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t end = i + 1;
        while (end < word.size() && continuationByte(word[end]))
            ++end;
        const std::string character = word.substr(i, end - i);
        // A line is cut only when it already holds something, so a single character wider than the
        // width still gets its own line and no empty line is ever pushed; with three characters
        // per line, "abcdefg" gives "abc", "def", "g".
        if (!line.empty() && measure(line + character) > width) {
            out.push_back(line);
            line.clear();
        }
        line += character;
        i = end;
    }
    if (!line.empty()) out.push_back(line);
}

} // namespace

// Splits at newlines, drops a trailing '\r' and packs space-separated words greedily; runs of
// spaces count as one because empty words are skipped.
std::vector<std::string> wrapText(const std::string& text, double width,
                                  const std::function<double(const std::string&)>& measure) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Using `<=` lets text that ends in '\n', or empty text, yield a last empty paragraph; the
    // loop at the end removes such trailing empty lines again, so empty text gives no lines.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        start = end + 1;
        std::string line;
        std::size_t at = 0;
        bool any = false;
        while (at < paragraph.size()) {
            const std::size_t wordEnd = std::min(paragraph.find(' ', at), paragraph.size());
            const std::string word = paragraph.substr(at, wordEnd - at);
            at = wordEnd + 1;
            if (word.empty()) continue;
            const std::string joined = line.empty() ? word : line + " " + word;
            // If measure counted characters and the width were 5, "ab cd ef" would give "ab cd" (5
            // fits), and then "ef" would start the next line.
            if (measure(joined) <= width) {
                line = joined;
                continue;
            }
            if (!line.empty()) out.push_back(line);
            line.clear();
            any = true;
            if (measure(word) <= width) {
                line = word;
            } else {
                breakWord(word, width, measure, out);
                // The last piece of a broken word stays open as the current line, so the words
                // after it can join it.
                if (!out.empty()) {
                    line = out.back();
                    out.pop_back();
                }
            }
        }
        // `any` records that this paragraph already pushed a line, so an empty paragraph, or one
        // of spaces only, still gives one empty line and blank lines between paragraphs are kept.
        if (!line.empty() || !any) out.push_back(line);
    }
    // No empty lines at the end.
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

KitMessageBox::KitMessageBox(const OsAlertRequest& request)
    : style(request.style), title(request.message), buttons(request.buttons),
      titleFont(new CFontDesc("Helvetica", kTitleSize, kBoldFace)),
      textFont(new CFontDesc("Helvetica", kTextSize)) {
    if (buttons.empty()) buttons.emplace_back("OK");
    // Buttons are never empty here, so size() - 1 cannot wrap; a default beyond the last button
    // picks the last one.
    focused = int(std::min(request.defaultButton, buttons.size() - 1));
    // Measuring needs a draw context, and a 1x1 bitmap provides one; `held` forgets the bitmap
    // when the block ends. Without a bitmap the text stays unwrapped (no lines) and every button
    // gets the minimum width.
    IPlatformBitmap* measureBitmap = IPlatformBitmap::create(1, 1);
    std::vector<double> buttonWidths;
    if (measureBitmap) {
        std::unique_ptr<IPlatformBitmap, void (*)(IPlatformBitmap*)> held(
            measureBitmap, [](IPlatformBitmap* bitmap) { bitmap->forget(); });
        CDrawContext measuring(measureBitmap);
        measuring.setFont(textFont);
        wrapped = wrapText(request.informative, kTextWidth,
                           [&](const std::string& line) { return measuring.getStringWidth(line.c_str()); });
        measuring.setFont(titleFont);
        for (const std::string& caption : buttons)
            buttonWidths.push_back(
                std::max(kButtonMinWidth, std::ceil(measuring.getStringWidth(caption.c_str())) + 28));
    }
    buttonWidths.resize(buttons.size(), kButtonMinWidth);

    const double textLeft = kPad + kIcon + 14;
    double y = kPad;
    // A title takes a 24-high line above the text.
    if (!title.empty()) y += 24;
    shownLines = std::min(kMostLines, int(wrapped.size()));
    textArea = CRect(textLeft, y, textLeft + kTextWidth, y + shownLines * kLineHeight);
    // The buttons go below whichever ends lower, the text or the icon.
    y = std::max(textArea.bottom, kPad + kIcon) + kPad + 4;
    double buttonsWidth = kButtonGap * double(buttons.size() - 1);
    for (double width : buttonWidths)
        buttonsWidth += width;
    // The text column ends at 66 + 380 = 446, so with buttons 88 and 100 wide (198 with the gap)
    // the width is max(470, 230) = 470, and the buttons start at 470 - 16 - 198 = 256, aligned
    // right.
    const double width = std::max(textArea.right + kPad + 8, buttonsWidth + 2 * kPad);
    double x = width - kPad - buttonsWidth;
    for (double buttonWidth : buttonWidths) {
        buttonRects.emplace_back(x, y, x + buttonWidth, y + kButtonHeight);
        x += buttonWidth + kButtonGap;
    }
    boxSize = CPoint(width, y + kButtonHeight + kPad);
}

// Both fonts were made with new in the constructor and are released here.
KitMessageBox::~KitMessageBox() {
    titleFont->forget();
    textFont->forget();
}

void KitMessageBox::press(int index) {
    result = kOsAlertFirstButton + index;
    done = true;
}

void KitMessageBox::cancel() {
    if (done) return;
    // Once done, cancel changes nothing, so it never overwrites a press; otherwise it answers with
    // the last button when there are two or more, and with no answer for a lone button.
    result = buttons.size() >= 2 ? kOsAlertFirstButton + int(buttons.size()) - 1 : kOsAlertNoAnswer;
    done = true;
}

void KitMessageBox::scrollBy(int lines) {
    // With 20 lines and 16 shown, the top stays within 0..4; a redraw is asked for only when it
    // moves.
    const int top = std::clamp(scrollTop + lines, 0, std::max(0, int(wrapped.size()) - shownLines));
    if (top != scrollTop) {
        scrollTop = top;
        dirty = true;
    }
}

void KitMessageBox::onKey(const VstKeyCode& key) {
    const int count = int(buttons.size());
    switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
    case VKEY_SPACE:
        press(focused);
        return;
    case VKEY_ESCAPE:
        cancel();
        return;
    case VKEY_TAB:
        // Tab wraps around; Shift+Tab adds count - 1, which is one step back modulo count. Left
        // and Right stop at the ends instead.
        focused = (focused + ((key.modifier & MODIFIER_SHIFT) ? count - 1 : 1)) % count;
        break;
    case VKEY_LEFT:
        focused = std::max(0, focused - 1);
        break;
    case VKEY_RIGHT:
        focused = std::min(count - 1, focused + 1);
        break;
    case VKEY_UP:
        scrollBy(-1);
        return;
    case VKEY_DOWN:
        scrollBy(1);
        return;
    case VKEY_PAGEUP:
        // A page moves one line less than is shown, so one line stays in sight, and always by at
        // least one line.
        scrollBy(-std::max(1, shownLines - 1));
        return;
    case VKEY_PAGEDOWN:
    case VKEY_NEXT:
        scrollBy(std::max(1, shownLines - 1));
        return;
    default:
        if (key.character == ' ') press(focused);
        return;
    }
    // Only the focus changes above break out to here and need the redraw; the other cases return
    // or ask for it themselves.
    dirty = true;
}

int KitMessageBox::buttonAt(const CPoint& where) const {
    for (std::size_t i = 0; i < buttonRects.size(); ++i)
        if (buttonRects[i].pointInside(where)) return int(i);
    return -1;
}

void KitMessageBox::onPress(const CPoint& where, int) {
    pressed = buttonAt(where);
    if (pressed >= 0) {
        focused = pressed;
        dirty = true;
    }
}

// A click is a press and a release on the same button.
void KitMessageBox::onRelease(const CPoint& where) {
    // Any release clears the pressed look, but only a release on the button pressed answers.
    const int was = pressed;
    pressed = -1;
    dirty = true;
    if (was >= 0 && buttonAt(where) == was) press(was);
}

void KitMessageBox::onWheel(const CPoint&, int lines) {
    scrollBy(lines);
}

void KitMessageBox::draw(CDrawContext& context) {
    // Drawing satisfies the pending redraw.
    dirty = false;
    context.setFillColor(kBack);
    context.drawRect(CRect(0, 0, boxSize.x, boxSize.y), kDrawFilled);

    // The icon: a red disc with "!" for errors, an amber triangle with "!" for warnings, a blue
    // disc with "i" for information.
    const CRect icon(kPad, kPad, kPad + kIcon, kPad + kIcon);
    const char* mark = "!";
    CColor markColor = kWhite;
    if (style == OsAlertStyle::warning) {
        context.setFillColor(kWarningColor);
        context.drawPolygon({CPoint(icon.left + kIcon / 2, icon.top), CPoint(icon.right, icon.bottom),
                             CPoint(icon.left, icon.bottom)},
                            kDrawFilled);
        markColor = kText;
    } else {
        context.setFillColor(style == OsAlertStyle::critical ? kCriticalColor : kInfoColor);
        context.drawEllipse(icon, kDrawFilled);
        if (style == OsAlertStyle::informational) mark = "i";
    }
    context.setFont(titleFont);
    context.setFontColor(markColor);
    // The warning mark is moved 8 down to sit lower in the triangle.
    context.drawString(mark, style == OsAlertStyle::warning
                                 ? CRect(icon.left, icon.top + 8, icon.right, icon.bottom)
                                 : icon);

    context.setFontColor(kText);
    if (!title.empty())
        context.drawString(title.c_str(), CRect(textArea.left, kPad, textArea.right, kPad + 20), kLeftText);
    context.setFont(textFont);
    for (int i = 0; i < shownLines && scrollTop + i < int(wrapped.size()); ++i) {
        const double top = textArea.top + i * kLineHeight;
        context.drawString(wrapped[std::size_t(scrollTop + i)].c_str(),
                           CRect(textArea.left, top, textArea.right, top + kLineHeight), kLeftText);
    }
    // A scroll bar beside text that does not fit.
    if (int(wrapped.size()) > shownLines && !wrapped.empty()) {
        const double trackHeight = textArea.getHeight();
        // With 20 lines, 16 shown and a track of 16 * 18 = 288, the thumb is 288 * 16 / 20 = 230.4
        // high; at scrollTop 4 it starts (288 - 230.4) * 4 / 4 = 57.6 below the text's top,
        // reaching the bottom.
        const double thumb = std::max(12.0, trackHeight * shownLines / double(wrapped.size()));
        const double top = textArea.top + (trackHeight - thumb) * scrollTop /
                                              double(std::max(1, int(wrapped.size()) - shownLines));
        context.setFillColor(kScrollColor);
        // The bar lies 3 to 7 past the text column, inside the 8 of margin that the width keeps
        // beside it.
        context.drawRect(CRect(textArea.right + 3, top, textArea.right + 7, top + thumb), kDrawFilled);
    }

    context.setFont(titleFont);
    for (std::size_t i = 0; i < buttons.size(); ++i)
        drawButton(context, buttonRects[i], buttons[i].c_str(), int(i) == focused, int(i) == pressed);
}

int runKitAlert(const OsAlertRequest& request) {
    KitMessageBox box(request);
    // When no window can be shown, the answer is "no answer".
    if (!x11RunDialog(box, request.message)) return kOsAlertNoAnswer;
    return box.answer();
}

} // namespace VSTGUI
