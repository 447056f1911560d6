// The inline text field: keys edit a copy of the text; Return or a click elsewhere takes it into
// the control (one report when it changed), Escape drops it. UTF-8 characters edit as one.
#include "platform/gui/CTextEdit.h"
#include "tests/platform/gui/kitViews.h"
#include "tests/support/guiHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

VstKeyCode character(char32_t c) {
    return VstKeyCode{static_cast<int32_t>(c), 0, 0};
}

VstKeyCode virtualKey(uint8_t virt) {
    return VstKeyCode{0, virt, 0};
}

std::vector<VstKeyCode> typed(const char32_t* text) {
    std::vector<VstKeyCode> keys;
    for (const char32_t* c = text; *c; ++c)
        keys.push_back(character(*c));
    return keys;
}

std::vector<VstKeyCode> operator+(std::vector<VstKeyCode> a, const std::vector<VstKeyCode>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<VstKeyCode> kReturn{virtualKey(VKEY_RETURN)};
const std::vector<VstKeyCode> kEscape{virtualKey(VKEY_ESCAPE)};
const std::vector<VstKeyCode> kBack{virtualKey(VKEY_BACK)};
const std::vector<VstKeyCode> kHome{virtualKey(VKEY_HOME)};
const std::vector<VstKeyCode> kEnd{virtualKey(VKEY_END)};
const std::vector<VstKeyCode> kLeft{virtualKey(VKEY_LEFT)};
const std::vector<VstKeyCode> kDelete{virtualKey(VKEY_DELETE)};

struct EditCase {
    const char* name;
    const char* before;
    std::vector<VstKeyCode> keys;
    const char* after;
    size_t reports;
};

TEST(KitTextEdit, KeySequencesTable) {
    const EditCase cases[] = {
        {"type, erase, type, Return", "", typed(U"12") + kBack + typed(U"5") + kReturn, "15", 1},
        {"Escape drops the edit", "abc", typed(U"xyz") + kEscape, "abc", 0},
        {"Home inserts at the start", "abc", kHome + typed(U"x") + kReturn, "xabc", 1},
        {"Delete and End", "abc", kLeft + kLeft + kDelete + kEnd + typed(U"!") + kReturn, "ac!", 1},
        {"one Backspace removes a two-byte character", "caf",
         typed(U"\u00e9") + kBack + typed(U"e") + kReturn, "cafe", 1},
        {"Left steps over a character as a whole", "", typed(U"\u00e9\u20ac") + kLeft + kBack + kReturn,
         "\u20ac", 1},
        {"Return on an unchanged text reports nothing", "abc", kReturn, "abc", 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        tGuiFrame gui;
        tValueLog log;
        auto* edit = gui.add(new CTextEdit(CRect(10, 10, 110, 30), &log, 7, c.before));
        gui.down(CPoint(20, 20));
        gui.up(CPoint(20, 20));
        ASSERT_TRUE(edit->isFieldOpen());
        EXPECT_EQ(gui.frame().getFocusView(), edit);
        for (VstKeyCode key : c.keys)
            EXPECT_EQ(gui.keyDown(key), 1);
        EXPECT_STREQ(edit->getText(), c.after);
        EXPECT_EQ(log.values.size(), c.reports);
        EXPECT_FALSE(edit->isFieldOpen());
        EXPECT_EQ(gui.frame().getFocusView(), nullptr);
    }
}

TEST(KitTextEdit, ClickElsewhereEndsTheEditKeepingTheText) {
    tGuiFrame gui;
    tValueLog log;
    auto* edit = gui.add(new CTextEdit(CRect(10, 10, 110, 30), &log, 7, "4"));
    auto* other = gui.add(new tProbeView(CRect(120, 50, 200, 100)));
    gui.down(CPoint(20, 20));
    gui.up(CPoint(20, 20));
    gui.keyDown(character(U'2'));
    // A second click inside stays in the field.
    gui.down(CPoint(30, 20));
    gui.up(CPoint(30, 20));
    EXPECT_TRUE(edit->isFieldOpen());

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
    gui.idle();
    auto drawn = [&](const char* text) {
        for (const CDrawRecord& record : gui.drawLog())
            if (record.operation == "string" && record.text == text) return true;
        return false;
    };
    EXPECT_TRUE(drawn("name"));
    edit->takeFocus();
    gui.keyDown(character(U'Q'));
    gui.idle();
    EXPECT_TRUE(drawn("Q"));
    // The caret: a line inside the field.
    bool caret = false;
    for (const CDrawRecord& record : gui.drawLog())
        caret |= record.operation == "line" && record.rect.left > 10 && record.rect.left < 110;
    EXPECT_TRUE(caret);
}

} // namespace
