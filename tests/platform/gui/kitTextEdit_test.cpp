// The inline text field: taking the focus selects the whole text, so typing replaces it; keys
// move the caret and the selection, edit, copy and paste; Return or a click elsewhere takes the
// text into the control (one report when it changed), Escape drops it. UTF-8 characters edit as
// one.
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CTextEdit.h"
#include "platform/os/osClipboard.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// The code point goes in the character field with no virtual key, which is how typed text and
// Control shortcuts arrive.
VstKeyCode character(char32_t c, uint8_t modifier = 0) {
    return VstKeyCode{static_cast<int32_t>(c), 0, modifier};
}

// These keys carry no character, only a virtual key, as Return, the arrows and the keypad keys do.
VstKeyCode virtualKey(uint8_t virt, uint8_t modifier = 0) {
    return VstKeyCode{0, virt, modifier};
}

// Produces one key per code point, stopping at the terminating zero.
std::vector<VstKeyCode> typed(const char32_t* text) {
    std::vector<VstKeyCode> keys;
    for (const char32_t* c = text; *c; ++c)
        keys.push_back(character(*c));
    return keys;
}

// Joins key sequences so a case reads in the order the keys are pressed.
std::vector<VstKeyCode> operator+(std::vector<VstKeyCode> a, const std::vector<VstKeyCode>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Turns a braced list into a vector so it can join other sequences with +.
std::vector<VstKeyCode> keys(std::initializer_list<VstKeyCode> list) {
    return list;
}

const std::vector<VstKeyCode> kReturn{virtualKey(VKEY_RETURN)};
const std::vector<VstKeyCode> kEscape{virtualKey(VKEY_ESCAPE)};
const std::vector<VstKeyCode> kBack{virtualKey(VKEY_BACK)};
const std::vector<VstKeyCode> kHome{virtualKey(VKEY_HOME)};
const std::vector<VstKeyCode> kEnd{virtualKey(VKEY_END)};
const std::vector<VstKeyCode> kLeft{virtualKey(VKEY_LEFT)};
const std::vector<VstKeyCode> kRight{virtualKey(VKEY_RIGHT)};
const std::vector<VstKeyCode> kDelete{virtualKey(VKEY_DELETE)};
const std::vector<VstKeyCode> kShiftLeft{virtualKey(VKEY_LEFT, MODIFIER_SHIFT)};
const std::vector<VstKeyCode> kShiftHome{virtualKey(VKEY_HOME, MODIFIER_SHIFT)};
const std::vector<VstKeyCode> kShiftEnd{virtualKey(VKEY_END, MODIFIER_SHIFT)};
// Shortcuts are sent as the letter with the Control modifier, not as a virtual key.
const std::vector<VstKeyCode> kSelectAll{character(U'a', MODIFIER_CONTROL)};
const std::vector<VstKeyCode> kCopy{character(U'c', MODIFIER_CONTROL)};
const std::vector<VstKeyCode> kCut{character(U'x', MODIFIER_CONTROL)};
const std::vector<VstKeyCode> kPaste{character(U'v', MODIFIER_CONTROL)};

// The field opens on before; after is getText once all the keys are sent.
struct EditCase {
    const char* name;
    const char* before;
    std::vector<VstKeyCode> keys;
    const char* after;
    // The number of valueChanged calls; zero when Escape drops the edit or Return finds the text
    // unchanged.
    size_t reports;
    const char* clipboard = nullptr; // the clipboard's text before the keys
};

TEST(KitTextEdit, KeySequencesTable) {
    // Two cases traced. "Delete and End": End puts the caret after "abc", two Lefts put it after
    // "a", Delete removes "b", and End plus "!" give "ac!". "cut, then paste at the start":
    // Shift+Left selects "c", the cut leaves "ab", and Home plus paste give "cab".
    const EditCase cases[] = {
        {"typing replaces the text the field opened with", "-7.59 dB", typed(U"-3") + kReturn, "-3", 1},
        {"type, erase, type, Return", "", typed(U"12") + kBack + typed(U"5") + kReturn, "15", 1},
        {"Escape drops the edit", "abc", typed(U"xyz") + kEscape, "abc", 0},
        {"Backspace removes the selection", "abc", kBack + typed(U"x") + kReturn, "x", 1},
        {"Left ends the selection at its start", "abc", kLeft + typed(U"x") + kReturn, "xabc", 1},
        {"Right ends the selection at its end", "abc", kRight + typed(U"x") + kReturn, "abcx", 1},
        {"Home inserts at the start", "abc", kHome + typed(U"x") + kReturn, "xabc", 1},
        {"Delete and End", "abc", kEnd + kLeft + kLeft + kDelete + kEnd + typed(U"!") + kReturn, "ac!", 1},
        {"Shift+Home selects back to the start", "abc", kEnd + kLeft + kShiftHome + typed(U"x") + kReturn,
         "xc", 1},
        {"Shift+End selects on to the end", "abcd", kHome + kRight + kShiftEnd + kDelete + kReturn, "a", 1},
        {"Shift+Left takes a two-byte character whole", "a\u00e9", kEnd + kShiftLeft + kBack + kReturn, "a",
         1},
        {"Control+A selects all again", "abc", kEnd + kSelectAll + typed(U"z") + kReturn, "z", 1},
        {"Control+Backspace removes a word", "one two",
         kEnd + keys({virtualKey(VKEY_BACK, MODIFIER_CONTROL)}) + kReturn, "one ", 1},
        {"copy, then paste at the end", "abc", kCopy + kEnd + kPaste + kReturn, "abcabc", 1},
        {"cut, then paste at the start", "abc", kEnd + kShiftLeft + kCut + kHome + kPaste + kReturn, "cab",
         1},
        {"Shift+Delete cuts, Shift+Insert pastes", "abc",
         kEnd + kShiftLeft + keys({virtualKey(VKEY_DELETE, MODIFIER_SHIFT)}) + kHome +
             keys({virtualKey(VKEY_INSERT, MODIFIER_SHIFT)}) + kReturn,
         "cab", 1},
        {"a pasted text replaces the selection, as one line", "old", kPaste + kReturn, "x y z", 1,
         "x\ty\r\nz\n"},
        {"pasted malformed bytes come as U+FFFD", "", kPaste + kReturn, "a\uFFFDb", 1,
         "a\xFF"
         "b"},
        {"Shift types capitals", "",
         keys({character(U'a', MODIFIER_SHIFT), character(U'\u00e9', MODIFIER_SHIFT)}) + kReturn, "A\u00c9",
         1},
        {"the keypad types digits and signs", "-7.59 dB",
         keys({virtualKey(VKEY_SUBTRACT), virtualKey(VKEY_NUMPAD3), virtualKey(VKEY_DECIMAL),
               virtualKey(VKEY_NUMPAD5)}) +
             kReturn,
         "-3.5", 1},
        {"one Backspace removes a two-byte character", "caf",
         kEnd + typed(U"\u00e9") + kBack + typed(U"e") + kReturn, "cafe", 1},
        {"Left steps over a character as a whole", "", typed(U"\u00e9\u20ac") + kLeft + kBack + kReturn,
         "\u20ac", 1},
        {"Return on an unchanged text reports nothing", "abc", kReturn, "abc", 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard is emptied first so no case can paste what an earlier case copied or cut.
        osClipboardWrite({});
        if (c.clipboard)
            osClipboardWrite({OsClipboardItem{{OsClipboardFlavor{kOsClipboardTypeUtf8Text, c.clipboard}}}});
        tGuiFrame gui;
        tValueLog log;
        auto* edit = gui.add(new CTextEdit(CRect(10, 10, 110, 30), &log, 7, c.before));
        // A press and release inside the control open the field and give it the focus.
        gui.down(CPoint(20, 20));
        gui.up(CPoint(20, 20));
        ASSERT_TRUE(edit->isFieldOpen());
        EXPECT_EQ(gui.frame().getFocusView(), edit);
        EXPECT_EQ(edit->getSelectedText(), c.before) << "the field opens with its text selected";
        // Each key must be taken by the field (1); unhandled keys return -1, as in the shortcut
        // test below.
        for (VstKeyCode key : c.keys)
            EXPECT_EQ(gui.keyDown(key), 1);
        // Every sequence ends in Return or Escape, so the field must already be closed and the
        // focus cleared.
        EXPECT_STREQ(edit->getText(), c.after);
        EXPECT_EQ(log.values.size(), c.reports);
        EXPECT_FALSE(edit->isFieldOpen());
        EXPECT_EQ(gui.frame().getFocusView(), nullptr);
    }
    // Leaves the clipboard empty for whatever runs next.
    osClipboardWrite({});
}

TEST(KitTextEdit, CopyFillsTheClipboardAndOtherShortcutsTypeNothing) {
    osClipboardWrite({});
    tGuiFrame gui;
    auto* edit = gui.add(new CTextEdit(CRect(10, 10, 110, 30), nullptr, 7, "h\u00e9llo"));
    // takeFocus opens the field without a click, with its text selected as usual.
    edit->takeFocus();
    // Without a selection there is nothing to copy.
    gui.keyDown(virtualKey(VKEY_END));
    gui.keyDown(character(U'c', MODIFIER_CONTROL));
    std::vector<OsClipboardItem> items;
    std::string text;
    // The read succeeds but finds no text: the clipboard was cleared and the copy had no
    // selection.
    ASSERT_TRUE(osClipboardRead(&items));
    EXPECT_FALSE(osClipboardText(items, &text));

    // From the end, Control+Shift+Left selects back over one word, here the whole text; "é" is two
    // bytes yet moves as one character.
    gui.keyDown(virtualKey(VKEY_LEFT, MODIFIER_SHIFT | MODIFIER_CONTROL));
    EXPECT_EQ(edit->getSelectedText(), "h\u00e9llo") << "Control+Shift+Left selects the word";
    // Control+Insert copies as Control+C does.
    gui.keyDown(virtualKey(VKEY_INSERT, MODIFIER_CONTROL));
    ASSERT_TRUE(osClipboardRead(&items));
    ASSERT_TRUE(osClipboardText(items, &text));
    EXPECT_EQ(text, "h\u00e9llo");

    // An unbound Control shortcut is left unhandled and inserts no "z".
    EXPECT_EQ(gui.keyDown(character(U'z', MODIFIER_CONTROL)), -1);
    EXPECT_EQ(edit->getFieldText(), "h\u00e9llo");
    osClipboardWrite({});
}

TEST(KitTextEdit, TheMousePlacesTheCaretAndSelects) {
    tGuiFrame gui(300, 100);
    auto* edit = gui.add(new CTextEdit(CRect(10, 10, 290, 30), nullptr, 7, "one two"));
    // Left alignment puts x = 11 before the first character and x = 280 past the end of "one two".
    edit->setHoriAlign(kLeftText);
    const CPoint start(11, 20), pastEnd(280, 20);
    // The time stamps are 2000 apart, so these clicks stay single; only the pair at 9000 and 9100
    // below counts as a double click.
    gui.downAt(start, kLButton, 1000);
    gui.up(start);
    ASSERT_TRUE(edit->isFieldOpen());
    gui.idle(); // lays the field out

    // The field is already open and laid out, so this click at x = 11 only moves the caret to 0.
    gui.downAt(start, kLButton, 3000);
    gui.up(start);
    EXPECT_EQ(edit->getCaret(), 0u);
    EXPECT_EQ(edit->getSelectedText(), "") << "a click places the caret";

    // Holding Shift during the press extends from the caret at 0 to past the end, selecting
    // everything.
    gui.setModifiers(kOsModifierShift);
    gui.downAt(pastEnd, kLButton, 5000);
    gui.up(pastEnd);
    gui.setModifiers(0);
    EXPECT_EQ(edit->getSelectedText(), "one two") << "Shift+click extends";

    // A drag from past the end back to the start selects the whole text, and the caret stays where
    // the drag ended, at 0.
    gui.downAt(pastEnd, kLButton, 7000);
    gui.move(CPoint(150, 20));
    gui.move(start);
    gui.up(start);
    EXPECT_EQ(edit->getSelectedText(), "one two") << "a drag selects";
    EXPECT_EQ(edit->getCaret(), 0u);

    gui.downAt(pastEnd, kLButton, 9000);
    gui.up(pastEnd);
    // The second click, 100 after the first, makes a double click past the end, which takes the
    // last word.
    gui.downAt(pastEnd, kLButton, 9100);
    gui.up(pastEnd);
    EXPECT_EQ(edit->getSelectedText(), "two") << "a double click selects a word";
    // Typing replaces the selected word: "one " + "3".
    gui.keyDown(character(U'3'));
    EXPECT_EQ(edit->getFieldText(), "one 3");
}

TEST(KitTextEdit, ClickElsewhereEndsTheEditKeepingTheText) {
    tGuiFrame gui;
    tValueLog log;
    auto* edit = gui.add(new CTextEdit(CRect(10, 10, 110, 30), &log, 7, "4"));
    // This view lies outside the field and receives the press that ends the edit.
    auto* other = gui.add(new tProbeView(CRect(120, 50, 200, 100)));
    gui.down(CPoint(20, 20));
    gui.up(CPoint(20, 20));
    // End, then "2", turns "4" into "42".
    gui.keyDown(virtualKey(VKEY_END));
    gui.keyDown(character(U'2'));
    // A second click inside stays in the field.
    gui.down(CPoint(30, 20));
    gui.up(CPoint(30, 20));
    EXPECT_TRUE(edit->isFieldOpen());

    // One press both reaches the other view and closes the field, committing "42" with a single
    // report.
    gui.down(CPoint(150, 80));
    EXPECT_EQ(other->log.downs, 1);
    EXPECT_FALSE(edit->isFieldOpen());
    EXPECT_EQ(gui.frame().getFocusView(), nullptr);
    EXPECT_STREQ(edit->getText(), "42");
    EXPECT_EQ(log.values.size(), 1u);
    // Keys no longer reach the field.
    EXPECT_EQ(gui.keyDown(character(U'9')), -1);
    EXPECT_STREQ(edit->getText(), "42");
}

TEST(KitTextEdit, FieldDrawsItsTextAndThePlaceholderWhenEmpty) {
    tGuiFrame gui;
    auto* edit = gui.add(new CTextEdit(CRect(10, 10, 110, 30), nullptr, 7, ""));
    edit->setPlaceholderString("name");
    // The field is empty and unfocused, so drawing shows the placeholder.
    gui.idle();
    auto drawn = [&](const char* text) {
        for (const CDrawRecord& record : gui.drawLog())
            if (record.operation == "string" && record.text == text) return true;
        return false;
    };
    EXPECT_TRUE(drawn("name"));
    // Taking the focus selects the empty text, and "Q" is typed in its place.
    edit->takeFocus();
    gui.keyDown(character(U'Q'));
    gui.idle();
    EXPECT_TRUE(drawn("Q"));
    // The caret: a line inside the field.
    bool caret = false;
    // Any line record strictly between the field's left (10) and right (110) counts as the caret.
    for (const CDrawRecord& record : gui.drawLog())
        caret |= record.operation == "line" && record.rect.left > 10 && record.rect.left < 110;
    EXPECT_TRUE(caret);
}

TEST(KitTextEdit, TheSelectionIsHighlightedWithItsTextReadableOverIt) {
    tGuiFrame gui;
    auto* edit = gui.add(new CTextEdit(CRect(10, 10, 190, 40), nullptr, 7, "WWWW"));
    auto* font = new CFontDesc("Helvetica", 20);
    edit->setFont(font);
    // forget drops this test's own reference once setFont has been given the font.
    font->forget();
    edit->setFontColor(kBlackCColor);
    edit->setBackColor(kWhiteCColor);
    const CRect inside(12, 12, 188, 38); // within the field's frame line
    // Tests for the exact highlight colour; light and dark are loose thresholds for glyph and
    // background pixels.
    const auto highlight = [](const CColor& c) { return c.red == 0x34 && c.green == 0x65 && c.blue == 0xA4; };
    const auto light = [](const CColor& c) { return c.red > 0xF0 && c.green > 0xF0 && c.blue > 0xF0; };
    const auto dark = [](const CColor& c) { return c.red < 0x40 && c.green < 0x40 && c.blue < 0x40; };
    // Taking the focus selects "WWWW", so the glyphs lie on the highlight.
    edit->takeFocus();
    gui.idle();
    const int selectedBack = gui.countPixels(inside, highlight);
    EXPECT_GT(selectedBack, 100) << "the selected text lies on the highlight";
    EXPECT_EQ(gui.countPixels(inside, dark), 0) << "its glyphs are drawn light, and no caret over them";

    // Without a selection: no highlight, the glyphs in the font colour.
    gui.keyDown(virtualKey(VKEY_END));
    gui.idle();
    EXPECT_EQ(gui.countPixels(inside, highlight), 0);
    EXPECT_GT(gui.countPixels(inside, dark), 20);
    // With the highlight gone, the white background shows through where it was, so light pixels
    // outnumber the highlight pixels seen before.
    EXPECT_GT(gui.countPixels(inside, light), selectedBack);
}

TEST(KitTextEdit, AWideTextScrollsToKeepTheCaretInTheField) {
    tGuiFrame gui;
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
    // A field 40 units wide cannot show 36 characters, so the text has to scroll.
    auto* edit = gui.add(new CTextEdit(CRect(10, 10, 50, 30), nullptr, 7, text.c_str()));
    edit->setHoriAlign(kLeftText);
    edit->takeFocus();
    // Where the last drawing put the text's left edge.
    const auto textLeft = [&] {
        gui.idle();
        // 1e9 remains if no string record matches, which fails the check after End.
        double left = 1e9;
        for (const CDrawRecord& record : gui.drawLog())
            if (record.operation == "string" && record.text == text) left = record.rect.left;
        return left;
    };
    // End puts the caret after the last character, and the text shifts left until the caret is
    // visible, its left edge more than 50 units past the field's left.
    gui.keyDown(virtualKey(VKEY_END));
    const double atEnd = textLeft();
    EXPECT_LT(atEnd, -50.0) << "the end of the text is in view";
    gui.keyDown(virtualKey(VKEY_LEFT));
    EXPECT_EQ(textLeft(), atEnd) << "a caret still in view moves no text";
    gui.keyDown(virtualKey(VKEY_HOME));
    // Home scrolls back so the text starts at 12, 2 inside the field's left edge at 10.
    EXPECT_EQ(textLeft(), 12.0) << "the start in view again";
}

} // namespace
