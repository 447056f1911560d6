// The text controls: the label's lines and what redraws, its clicks, double clicks and drag-spin
// steps, the shadow and the margins as drawn, the side text and the text drawn as a dot, the text
// edit's reports and the frame attribute that leaves keys to it, and the option menu's value,
// index and choices.
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "platform/gui/CFrame.h"
#include "platform/os/osKeyModifiers.h"
#include "tests/support/controlDriver.h"
#include "tests/support/menuPresenter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace VSTGUI;

namespace {

// The texts the last redraws wrote, in order.
std::vector<std::string> drawnTexts(tGuiFrame& gui) {
    std::vector<std::string> texts;
    // Collects every string drawn since the log was last cleared. Callers clear it first or use a
    // new frame.
    for (const CDrawRecord& record : gui.drawLog())
        if (record.operation == "string") texts.push_back(record.text);
    return texts;
}

// Each case acts on a fresh two-line label holding "a" and "b". It checks both lines, the kit's
// own text, whether the label became dirty and whether the next idle draws anything.
TEST(TextControls, LabelLinesTable) {
    struct Case {
        const char* name;
        std::function<void(vgcTextLabel&)> act;
        const char* line0;
        const char* line1;
        const char* kitText;
        bool redraws;
    };
    // Every case starts from a two-line label holding "a" and "b", drawn.
    const std::vector<Case> cases = {
        {"empty text on line 1 is one blank", [](vgcTextLabel& l) { l.setText("", 1); }, "a", " ", "a", true},
        {"line 0 sets the kit's text too", [](vgcTextLabel& l) { l.setText("new", 0); }, "new", "b", "new",
         true},
        {"the kit's setter is line 0", [](vgcTextLabel& l) { l.setText("kit"); }, "kit", "b", "kit", true},
        {"an equal text does not redraw", [](vgcTextLabel& l) { l.setText("b", 1); }, "a", "b", "a", false},
        {"null clears", [](vgcTextLabel& l) { l.setText(nullptr, 1); }, "a", "", "a", true},
        {"number", [](vgcTextLabel& l) { l.setTextByNum(-42, 1); }, "a", "-42", "a", true},
        {"reset empties every line", [](vgcTextLabel& l) { l.reset(); }, "", "", "", true},
        {"lines -1, 2 and 3 lie outside two lines",
         [](vgcTextLabel& l) {
             // Line indices -1, 2 and 3, and the smallest long, all fall outside two lines. None
             // changes a text or causes a redraw.
             l.setText("x", -1);
             l.setText("x", 2);
             l.setText("x", 3);
             l.setTextByNum(7, 3);
             l.setTextByNum(7, std::numeric_limits<long>::min());
         },
         "a", "b", "a", false},
        {"colours outside 0..2 are ignored",
         [](vgcTextLabel& l) {
             // Colour indices -1 and 3 are ignored and leave the label clean.
             l.setFontColor(kWhiteCColor, -1);
             l.setFontColor(kWhiteCColor, 3);
         },
         "a", "b", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tGuiFrame gui;
        // A null listener and tag -1: only text and drawing are exercised here.
        auto* label = gui.add(new vgcTextLabel(CRect(10, 10, 90, 30), nullptr, -1, nullptr, "a", 2, 0));
        label->setText("b", 1);
        gui.idle();
        // Clears the log after the first draw, so the check at the end sees only what the case
        // caused.
        gui.platform().clearDrawLog();

        c.act(*label);
        EXPECT_STREQ(label->getText(0), c.line0);
        EXPECT_STREQ(label->getText(1), c.line1);
        EXPECT_STREQ(label->CTextLabel::getText(), c.kitText);
        EXPECT_EQ(label->isDirty(), c.redraws);
        gui.idle();
        EXPECT_EQ(!gui.drawLog().empty(), c.redraws);
    }
}

// An empty line is drawn as a single blank. The line count is held within 1..3, whether set later
// or given to the constructor.
TEST(TextControls, LabelBlankLineIsDrawnAndLineCountStaysWithinThree) {
    tGuiFrame gui;
    auto* label = gui.add(new vgcTextLabel(CRect(10, 10, 90, 30), nullptr, -1, nullptr, "top", 2, 0));
    label->setText("", 1);
    gui.idle();
    EXPECT_EQ(drawnTexts(gui), (std::vector<std::string>{"top", " "}));

    // Five is held to three.
    label->setNumLines(5);
    EXPECT_EQ(label->getNumLines(), 3);
    label->setText("third", 2);
    EXPECT_STREQ(label->getText(2), "third");
    label->setNumLines(0);
    EXPECT_EQ(label->getNumLines(), 1);
    EXPECT_STREQ(label->getText(1), "") << "lines beyond the count lose their texts";
    EXPECT_STREQ(label->getText(2), "");

    gui.idle();
    gui.platform().clearDrawLog();
    // A count of 9 in the constructor also becomes 3, and the initial text fills every line: three
    // "x" strings are drawn.
    auto* wide = gui.add(new vgcTextLabel(CRect(10, 40, 90, 60), nullptr, -1, nullptr, "x", 9, 0));
    EXPECT_EQ(wide->getNumLines(), 3);
    EXPECT_STREQ(wide->getText(2), "x");
    gui.idle();
    EXPECT_EQ(drawnTexts(gui), (std::vector<std::string>{"x", "x", "x"}));
}

// A side text shows only where line 0 leaves room for it as it is; a text named for a dot draws a
// dot in the middle of the text's place, never its characters.
TEST(TextControls, SideTextWhereThereIsRoomAndATextDrawnAsADot) {
    struct Case {
        const char* name;
        double width;
        const char* text;
        const char* side;
        // When the label's text equals this, a dot is drawn instead of the characters. An empty
        // string never matches a shown text here.
        const char* dotFor;
        std::vector<std::string> drawn;
        int dots;
    };
    const Case cases[] = {
        {"room for both", 80, "Kick 1", "36", "", {"Kick 1", "36"}, 0},
        {"a name that fills the place keeps it alone", 37, "Metro Click", "33", "", {"Metro Click"}, 0},
        {"a name in the narrow face leaves no room", 37, "Closed Hat", "4", "", {"Closed Hat"}, 0},
        {"no side text", 80, "Kick 1", "", "", {"Kick 1"}, 0},
        {"a dot for the text", 27, "`", "", "`", {}, 1},
        {"another text draws as it is", 27, "C3", "", "`", {"C3"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tGuiFrame gui;
        // The label is 13 pixels high, from y 10 to 23, so its middle lies at (10 + 23) / 2 =
        // 16.5.
        auto* label =
            gui.add(new vgcTextLabel(CRect(10, 10, 10 + c.width, 23), nullptr, -1, nullptr, c.text, 1, 0));
        label->setHoriAlign(kLeftText);
        label->setSideText(c.side);
        label->setDotFor(c.dotFor);
        gui.idle();
        EXPECT_EQ(drawnTexts(gui), c.drawn);
        int dots = 0;
        for (const CDrawRecord& record : gui.drawLog()) {
            if (record.operation != "ellipse") continue;
            ++dots;
            EXPECT_NEAR((record.rect.top + record.rect.bottom) / 2, 16.5, 0.5)
                << "in the middle of the height";
        }
        EXPECT_EQ(dots, c.dots);
    }
}

// Dragging a drag-spin label reports steps and moves the reference point to where each step
// happened. A release with no step in between reports a click of 0.0, and a cancelled drag reports
// nothing.
TEST(TextControls, DragSpinStepsAndTheClickAtRelease) {
    tRecordingListener listener;
    tGuiFrame gui(200, 200);
    auto* label = gui.add(new vgcTextLabel(CRect(50, 50, 100, 70), &listener, 4, nullptr, "12", 1,
                                           vgcTextLabel::kDragSpinStyle));
    const CPoint start(70, 60);

    // The press opens an edit through the listener but reports no value yet.
    gui.down(start);
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_EQ(listener.begins, 1);
    gui.move(CPoint(70, 48)); // 12 up: one step, and the start moves here
    EXPECT_EQ(listener.values(), (std::vector<float>{1.0f}));
    gui.move(CPoint(70, 45)); // 3 further up from the new start: no step
    EXPECT_EQ(listener.reports.size(), 1u);
    gui.move(CPoint(70, 54)); // 6 down from the new start
    EXPECT_EQ(listener.values(), (std::vector<float>{1.0f, 0.5f}));
    gui.up(CPoint(70, 54));
    EXPECT_EQ(listener.reports.size(), 2u) << "a release after a step is no click";
    EXPECT_EQ(listener.ends, 1);
    EXPECT_FLOAT_EQ(label->getValue(), 0.5f);

    listener.reports.clear();
    gui.down(start);
    gui.move(CPoint(70, 56)); // 4 pixels: below a step
    EXPECT_TRUE(listener.reports.empty());
    gui.up(CPoint(70, 56));
    // Four pixels made no step, so the release counts as a click and reports 0.0.
    EXPECT_EQ(listener.values(), (std::vector<float>{0.0f}));

    listener.reports.clear();
    gui.down(start);
    // The cancel must still close the edit opened by the press: begins and ends stay equal.
    gui.frame().platformOnMouseCancel();
    EXPECT_TRUE(listener.reports.empty()) << "a cancelled drag reports nothing";
    EXPECT_EQ(listener.begins, listener.ends);
}

// With kDoubleClickStyle a double click reports 5.0; a single click, or a double click without the
// style, reports 0.0. In every case the value is 0 afterwards. After that, a right click shows the
// wheel being refused until the value is set back.
TEST(TextControls, LabelClicksAndDoubleClicks) {
    struct Case {
        const char* name;
        int32_t style;
        bool doubleClick;
        std::vector<float> reported;
    };
    const Case cases[] = {
        {"double click with the style", kDoubleClickStyle, true, {5.0f}},
        {"single click with the style", kDoubleClickStyle, false, {0.0f}},
        {"double click without the style is a click", 0, true, {0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tRecordingListener listener;
        tGuiFrame gui;
        auto* label =
            gui.add(new vgcTextLabel(CRect(20, 20, 80, 40), &listener, 6, nullptr, "x", 1, c.style));
        label->setValue(0.7f);
        if (c.doubleClick)
            ctl::doubleClick(gui, *label);
        else
            ctl::click(gui, *label);
        EXPECT_EQ(listener.values(), c.reported);
        EXPECT_FLOAT_EQ(label->getValue(), 0.0f);
    }
    tRecordingListener listener;
    tGuiFrame gui;
    auto* label = gui.add(new vgcTextLabel(CRect(20, 20, 80, 40), &listener, 6, nullptr, "x", 1, 0));
    label->setValue(0.3f);
    // The right-click code is -(1 + 0.3) = -1.3, and it stays in the value, so the wheel that
    // follows is refused.
    ctl::rightClick(gui, *label);
    EXPECT_FALSE(ctl::wheel(gui, *label, 2.0f)) << "the wheel is refused while the code stays";
    EXPECT_EQ(listener.values(), (std::vector<float>{-1.3f}));
    label->setValue(0.0f);
    // Once the value is back to 0, the label reports the wheel code 7.5 + 2 × 0.05 = 7.6.
    EXPECT_TRUE(ctl::wheel(gui, *label, 2.0f)) << "a label reports the wheel code";
    EXPECT_FLOAT_EQ(listener.reports.back().value, 7.6f);
}

// Loose bounds, so the tests find pure red shadow and blue text pixels whatever the text smoothing
// does.
bool reddish(const CColor& c) {
    return c.red > 150 && c.green < 110 && c.blue < 110;
}
bool bluish(const CColor& c) {
    return c.blue > 150 && c.red < 110 && c.green < 110;
}
// Anything but the white background counts as ink, shadow included.
bool notWhite(const CColor& c) {
    return c.red < 250 || c.green < 250 || c.blue < 250;
}

// The smallest rectangle of whole pixels inside `area` whose colour passes the test.
CRect inkBox(const tGuiFrame& gui, const CRect& area, bool (*test)(const CColor&)) {
    // The box starts inverted, so the first hit sets it. If no pixel passes, it stays inverted
    // with left above right.
    CRect box(1e9, 1e9, -1e9, -1e9);
    // Walks every whole pixel of the area. The +1 makes right and bottom exclusive, like the view
    // rectangles.
    for (double y = area.top; y < area.bottom; ++y)
        for (double x = area.left; x < area.right; ++x)
            if (test(gui.pixel(CPoint(x, y))))
                box = CRect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                            std::max(box.bottom, y + 1));
    return box;
}

// The same right-aligned text is drawn once without a shadow and once with one. The shadow widens
// the ink by exactly one pixel on the left, top and bottom. The 20-pixel right margin stays pure
// background, with the ink ending at x = 140 − 20 = 120.
TEST(TextControls, ShadowSurroundsTheTextByOnePixelAndStaysOutOfTheRightMargin) {
    tGuiFrame gui(200, 60);
    gui.frame().setBackgroundColor(kWhiteCColor);
    const CRect place(20, 10, 140, 40);
    const double rightMargin = 20;
    auto makeLabel = [&](int32_t style) {
        // kNoFrame keeps a border out of the ink box.
        auto* label = gui.add(new vgcTextLabel(place, nullptr, -1, nullptr, "HIH", 1, style | kNoFrame));
        label->setBackColor(kWhiteCColor);
        label->setFontColor(CColor{0, 0, 255, 255}, 0);
        label->setShadowColor(CColor{255, 0, 0, 255});
        label->setHoriAlign(kRightText);
        // The text pushed into the right margin, where it and its shadow are cut off.
        label->setMargin(0, 0, static_cast<long>(rightMargin), 0, true);
        // A 3-pixel offset pushes the right-aligned text into the margin, so the clipping there is
        // actually tested.
        label->setOffset(3, 0);
        return label;
    };

    vgcTextLabel* plain = makeLabel(0);
    gui.idle();
    EXPECT_GT(gui.countPixels(place, bluish), 0) << "the text is drawn";
    const CRect textOnly = inkBox(gui, place, notWhite);
    // The plain label is removed before the shadowed one is added, so the second ink box measures
    // only the shadowed label.
    gui.frame().removeView(plain);

    makeLabel(kShadowText);
    gui.idle();
    gui.dumpPNG("text-controls-shadow");
    const CRect withShadow = inkBox(gui, place, notWhite);
    EXPECT_GT(gui.countPixels(place, reddish), 0) << "an opaque label shows its shadow";
    // Left, top and bottom grow by one pixel; the right side is checked against the margin
    // instead.
    EXPECT_EQ(withShadow.left, textOnly.left - 1);
    EXPECT_EQ(withShadow.top, textOnly.top - 1);
    EXPECT_EQ(withShadow.bottom, textOnly.bottom + 1);
    const CRect margin(place.right - rightMargin, place.top, place.right, place.bottom);
    EXPECT_EQ(gui.countPixels(margin, notWhite), 0) << "the right margin holds only background";
    // Both text and shadow are cut exactly at the margin's left edge.
    EXPECT_EQ(withShadow.right, margin.left);
}

// With the flag, the right and bottom margins take their strips off the white background, letting
// the black frame show. Without it the background fills the whole label. Left and top margins
// never shrink it.
TEST(TextControls, MarginsShrinkTheBackgroundOnlyWithTheFlag) {
    for (const bool covers : {true, false}) {
        SCOPED_TRACE(covers ? "margins cover the background" : "background under the margins");
        tGuiFrame gui(200, 60);
        gui.frame().setBackgroundColor(kBlackCColor);
        auto* label =
            gui.add(new vgcTextLabel(CRect(20, 10, 140, 40), nullptr, -1, nullptr, "x", 1, kNoFrame));
        label->setBackColor(kWhiteCColor);
        // Margins are left 5, top 2, right 10 and bottom 6. On the 20..140 × 10..40 label that
        // makes a right strip at x 130..140 and a bottom strip at y 34..40.
        label->setMargin(5, 2, 10, 6, covers);
        gui.idle();
        EXPECT_EQ(gui.pixel(CPoint(21, 11)), kWhiteCColor) << "left and top margins never shrink it";
        // (135, 20) lies in the right strip and (60, 37) in the bottom strip. (21, 11) lies within
        // the left and top margins.
        EXPECT_EQ(gui.pixel(CPoint(135, 20)), covers ? kBlackCColor : kWhiteCColor);
        EXPECT_EQ(gui.pixel(CPoint(60, 37)), covers ? kBlackCColor : kWhiteCColor);
    }
}

VstKeyCode character(char c) {
    return VstKeyCode{c, 0, 0};
}

VstKeyCode virtualKey(uint8_t virt) {
    return VstKeyCode{0, virt, 0};
}

// Returns 0 when the frame has no text-editing attribute, and otherwise the value it holds: 1
// while a field edits, 0 after.
int32_t editingAttribute(CFrame& frame) {
    int32_t editing = -1;
    uint32_t size = 0;
    if (!frame.getAttribute(CFrame::kTextEditingAttribute, sizeof editing, &editing, size)) return 0;
    return editing;
}

// Takes every key for itself unless a text field edits, as an editor does with its key hook.
struct tEditorKeys : IKeyboardHook {
    // Returning -1 while a field edits leaves the key unhandled, so it reaches the field.
    // Otherwise the key is recorded and taken with 1.
    int32_t onKeyDown(const VstKeyCode& code, CFrame* frame) override {
        if (editingAttribute(*frame) == 1) return -1;
        keys.push_back(code.character);
        return 1;
    }
    int32_t onKeyUp(const VstKeyCode& code, CFrame* frame) override {
        (void)code;
        return editingAttribute(*frame) == 1 ? -1 : 1;
    }
    // The characters the hook took, in order, so tests can see which keys the editor got.
    std::vector<int32_t> keys;
};

struct EditFixture {
    tRecordingListener listener;
    tGuiFrame gui{200, 100};
    tEditorKeys editorKeys;
    vgcTextEdit* field = nullptr;
    const CPoint elsewhere{180, 90};

    // returnOnly goes to the field's last constructor argument. style is added for the
    // double-click case.
    explicit EditFixture(bool returnOnly, int32_t style = 0) {
        gui.frame().setKeyboardHook(&editorKeys);
        field =
            gui.add(new vgcTextEdit(CRect(20, 20, 100, 40), &listener, 8, nullptr, "old", style, returnOnly));
    }
    // editorKeys is destroyed before gui, so the hook is removed first; otherwise the frame would
    // hold a pointer to a destroyed hook while it is torn down.
    ~EditFixture() { gui.frame().setKeyboardHook(nullptr); }
    // Sends one key-down per character, each with a virtual key of 0.
    void type(const char* text) {
        for (const char* c = text; *c; ++c)
            gui.keyDown(character(*c));
    }
};

// A text edit can end by Return, a click elsewhere, Escape or the frame closing. Each ending is
// checked for the text kept, the reports made, the editing attribute and the focus.
TEST(TextControls, TextEditEndsReportChangedOrNot) {
    struct Case {
        const char* name;
        bool returnOnly;
        std::function<void(EditFixture&)> end;
        const char* text;
        std::vector<float> reported;
    };
    const auto byReturn = [](EditFixture& f) { f.gui.keyDown(virtualKey(VKEY_RETURN)); };
    const auto byClickElsewhere = [](EditFixture& f) { ctl::clickAt(f.gui, f.elsewhere); };
    const auto byEscape = [](EditFixture& f) { f.gui.keyDown(virtualKey(VKEY_ESCAPE)); };
    // Closing the frame stands for the host ending the edit.
    const auto byHost = [](EditFixture& f) { f.gui.frame().close(); };
    // A taken text reports once through the kit's own report, then the end's 11.0.
    const std::vector<Case> cases = {
        {"return-only, Return after a change", true, byReturn, "!", {0.0f, 11.0f}},
        {"return-only, a click elsewhere keeps the old text", true, byClickElsewhere, "old", {0.0f}},
        {"return-only, the host ends it", true, byHost, "old", {0.0f}},
        {"plain field, a click elsewhere takes the text", false, byClickElsewhere, "!", {0.0f, 11.0f}},
        {"Escape keeps the old text", false, byEscape, "old", {0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFixture f(c.returnOnly);
        // 0 before any field opens: either no attribute yet or one that is cleared.
        EXPECT_EQ(editingAttribute(f.gui.frame()), 0);
        ctl::click(f.gui, *f.field);
        ASSERT_TRUE(f.field->isFieldOpen());
        EXPECT_EQ(editingAttribute(f.gui.frame()), 1);
        f.type("!");
        // Typing reports nothing; only the end of the edit does.
        EXPECT_TRUE(f.listener.reports.empty());

        c.end(f);
        EXPECT_FALSE(f.field->isFieldOpen());
        EXPECT_EQ(editingAttribute(f.gui.frame()), 0);
        EXPECT_STREQ(f.field->getText(), c.text);
        EXPECT_EQ(f.listener.values(), c.reported);
        // Whatever ended the edit, no view keeps the focus.
        EXPECT_EQ(f.gui.frame().getFocusView(), nullptr);
    }
}

// Before the field opens, the editor's hook takes the keys. While the field edits they go to the
// field, and after Escape they go back to the editor.
TEST(TextControls, KeysReachTheFieldWhileItEditsAndTheEditorOtherwise) {
    EditFixture f(true);
    f.type("a");
    EXPECT_EQ(f.editorKeys.keys, (std::vector<int32_t>{'a'}));

    ctl::click(f.gui, *f.field);
    f.type("xy");
    EXPECT_EQ(f.field->getFieldText(), "xy") << "the typed text replaces the old one";
    EXPECT_EQ(f.editorKeys.keys.size(), 1u) << "nothing typed into the field reached the editor";

    // Escape closes the field, so the "b" that follows reaches the editor's hook.
    f.gui.keyDown(virtualKey(VKEY_ESCAPE));
    f.type("b");
    EXPECT_EQ(f.editorKeys.keys, (std::vector<int32_t>{'a', 'b'})) << "Escape gives the keys back";

    ctl::click(f.gui, *f.field);
    EXPECT_TRUE(f.field->isFieldOpen()) << "the field edits again after Escape";
}

// Clicks on a closed field: with the double-click style a single click only reports 0.0, and a
// double click opens the field. A modifier click the listener takes opens nothing. A right click
// reports -1.0, the code for a value of 0. Clicks inside an open field only move the caret or
// select.
TEST(TextControls, TextEditClicksBeforeEditing) {
    {
        SCOPED_TRACE("double-click style");
        EditFixture f(false, kDoubleClickStyle);
        ctl::click(f.gui, *f.field);
        EXPECT_FALSE(f.field->isFieldOpen());
        EXPECT_EQ(f.listener.values(), (std::vector<float>{0.0f}));
        ctl::doubleClick(f.gui, *f.field);
        EXPECT_TRUE(f.field->isFieldOpen());
    }
    {
        SCOPED_TRACE("a modifier click the listener takes");
        EditFixture f(false);
        // Returning 1 from controlModifierClicked takes the click, so the field must not open and
        // no value report follows.
        struct : tRecordingListener {
            int32_t controlModifierClicked(CControl*, CButtonState buttons) override {
                asked = buttons.getModifierState();
                return 1;
            }
            int32_t asked = 0;
        } taker;
        f.field->setListener(&taker);
        f.gui.setModifiers(kOsModifierShift);
        ctl::click(f.gui, *f.field);
        EXPECT_EQ(taker.asked, kShift);
        EXPECT_FALSE(f.field->isFieldOpen());
        EXPECT_TRUE(taker.reports.empty());
    }
    {
        SCOPED_TRACE("right click");
        EditFixture f(false);
        ctl::rightClick(f.gui, *f.field);
        EXPECT_FALSE(f.field->isFieldOpen());
        EXPECT_EQ(f.listener.values(), (std::vector<float>{-1.0f}));
    }
    {
        SCOPED_TRACE("clicks while it edits stay in the field, Shift held or not");
        EditFixture f(false);
        ctl::click(f.gui, *f.field);
        f.gui.idle();
        // x = 99 lies inside the field, which ends at 100, but past the end of "old".
        ctl::clickAt(f.gui, CPoint(99, 30));
        EXPECT_EQ(f.field->getCaret(), 3u) << "a click past the text puts the caret at its end";
        // Home puts the caret at 0. The Shift click at the end then selects all of "old" instead
        // of moving the caret.
        f.gui.keyDown(virtualKey(VKEY_HOME));
        f.gui.setModifiers(kOsModifierShift);
        ctl::clickAt(f.gui, CPoint(99, 30));
        f.gui.setModifiers(0);
        EXPECT_TRUE(f.field->isFieldOpen());
        EXPECT_EQ(f.field->getSelectedText(), "old");
        EXPECT_TRUE(f.listener.reports.empty());
    }
}

// setTextByNum writes -7 as "-7". A 12-pixel right margin without the cover flag still leaves x
// 88..100 free of the field's background colour, while the text is drawn left of it.
TEST(TextControls, TextEditDrawsItsTextWithinTheMargins) {
    EditFixture f(false);
    f.field->setTextByNum(-7);
    EXPECT_STREQ(f.field->getText(), "-7");
    f.field->setMargin(0, 0, 12, 0, false);
    f.gui.idle();
    const CRect margin(88, 20, 100, 40);
    EXPECT_EQ(f.gui.countPixels(margin, [](const CColor& c) { return c == kavo::kTextControlBackColour; }), 0)
        << "a text edit always takes the right margin off its background";
    const CRect inside(20, 20, 88, 40);
    EXPECT_GT(f.gui.countPixels(inside, [](const CColor& c) { return c.blue < 150; }), 0) << "the text";
}

// Adds a menu at the same place with tag 3 each time, holding entries "entry 0", "entry 1" and so
// on. Zero entries is allowed.
vgcOptionMenu* addMenu(tGuiFrame& gui, IControlListener* listener, int entries) {
    auto* menu = gui.add(new vgcOptionMenu(CRect(100, 50, 160, 70), listener, 3, nullptr, nullptr, 0));
    for (int i = 0; i < entries; ++i)
        menu->addEntry(("entry " + std::to_string(i)).c_str());
    return menu;
}

// The expected indices fit trunc(value × (entries − 1) + 0.5) with 5 entries. 0.5 gives 2.5 and so
// entry 2; 0.9 gives 4.1 and so 4; -0.3 gives -0.7 and so 0. Values that give an index out of
// range, such as 1.2 (5.3), -0.4 (-1.1) or NaN, leave both the index and the value as they were.
TEST(TextControls, OptionMenuValueSelectsTheEntry) {
    struct Case {
        float set;
        int32_t index;
        float value;
    };
    // Each step starts where the one before left the menu.
    // The index is truncated toward 0, so a value a little below 0 still names entry 0.
    const Case steps[] = {
        {0.5f, 2, 0.5f},          {0.9f, 4, 0.9f},  {1.2f, 4, 0.9f},
        {std::nanf(""), 4, 0.9f}, {-0.4f, 4, 0.9f}, {-0.3f, 0, -0.3f},
    };
    tGuiFrame gui;
    vgcOptionMenu* menu = addMenu(gui, nullptr, 5);
    for (const Case& c : steps) {
        SCOPED_TRACE(c.set);
        menu->setValue(c.set);
        EXPECT_EQ(menu->getCurrentIndex(), c.index);
        EXPECT_FLOAT_EQ(menu->getValue(), c.value);
    }
    // A menu with no entries still answers index 0.
    vgcOptionMenu* empty = addMenu(gui, nullptr, 0);
    empty->setValue(0.0f);
    EXPECT_EQ(empty->getCurrentIndex(), 0);
}

// The presenter's answer is set before the click opens the menu. Choosing entry 3 of 5 reports 3 /
// (5 − 1) = 0.75 inside one begin/end pair. A one-entry menu keeps and reports its value. A right
// click reports a code and opens no menu, and later clicks open none until the value is set back.
TEST(TextControls, OptionMenuChoicesThroughThePresenter) {
    tGuiFrame gui;
    tMenuPresenter presenter;
    tRecordingListener listener;
    vgcOptionMenu* five = addMenu(gui, &listener, 5);
    presenter.choose(3);
    ctl::click(gui, *five);
    EXPECT_EQ(five->getCurrentIndex(), 3);
    EXPECT_EQ(listener.values(), (std::vector<float>{0.75f}));
    EXPECT_EQ(listener.begins, 1);
    EXPECT_EQ(listener.ends, 1);

    listener.reports.clear();
    // The next menu takes the same rectangle, so the old one is removed before clicks aim there.
    gui.frame().removeView(five);
    vgcOptionMenu* one = addMenu(gui, &listener, 1);
    one->setValue(0.3f);
    presenter.choose(0);
    EXPECT_TRUE(one->popup());
    EXPECT_EQ(listener.values(), (std::vector<float>{0.3f})) << "one entry keeps its value and reports it";
    EXPECT_FLOAT_EQ(one->getValue(), 0.3f);

    listener.reports.clear();
    const size_t asked = presenter.requests().size();
    ctl::rightClick(gui, *one);
    EXPECT_EQ(presenter.requests().size(), asked) << "a right click opens no menu";
    // The right-click code from 0.3 is -(1 + 0.3) = -1.3.
    EXPECT_EQ(listener.values(), (std::vector<float>{-1.3f}));
    ctl::click(gui, *one);
    EXPECT_EQ(presenter.requests().size(), asked) << "clicks are swallowed until the value is set back";
}

// A dropdown list starts centred, in the text controls' colours, and draws only the current
// entry's title. A value of 1.0 with two entries gives index trunc(1 × 1 + 0.5) = 1, so "second"
// is drawn.
TEST(TextControls, DropdownListDrawsTheCurrentTitleInTheTextLook) {
    tGuiFrame gui;
    vgcDropdownList* list =
        gui.add(new vgcDropdownList(CRect(100, 50, 160, 70), nullptr, -1, nullptr, nullptr, kNoFrame));
    EXPECT_EQ(list->getHoriAlign(), kCenterText);
    EXPECT_EQ(list->getFontColor(), kavo::kTextControlColour);
    EXPECT_EQ(list->getBackColor(), kavo::kTextControlBackColour);
    list->addEntry("first");
    list->addEntry("second");
    list->setValue(1.0f);
    gui.idle();
    EXPECT_EQ(drawnTexts(gui), (std::vector<std::string>{"second"}));
    // With kNoFrame, the pixel just inside the corner shows the back colour and no border.
    EXPECT_EQ(gui.pixel(CPoint(101, 51)), kavo::kTextControlBackColour);
}

} // namespace
