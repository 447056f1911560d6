/*
 * Exercises the kit's own message box, either built directly from an OsAlertRequest or standing
 * behind kavoMsgBox through a temporary alert handler. In the handler path, answerOf installs a
 * handler that builds a KitMessageBox from the request, drives it with keys, clicks or a cancel,
 * and returns its answer to kavoMsgBox. The table test pins the answer for each flag word and
 * input. The direct tests check button captions and layout, that a click needs press and release
 * on one button, how the default focus is clamped, the fallback caption, scrolling of long text,
 * and the byte-safe word wrap.
 */
#include "framework/platform/kavoMsgBox.h"
#include "platform/gui/kitMessageBox.h"
#include "platform/os/osAlert.h"

#include "tests/platform/gui/dialogInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace VSTGUI;

// Every key in this file goes through the shared dialog helper; the modifier defaults to none.
VstKeyCode key(uint8_t virt, uint8_t modifier = 0) {
    return dialogKey(virt, modifier);
}

// Press and release both land at the centre of the same button, because a release over another
// button does not finish the box (the second test shows this).
void click(KitMessageBox& box, std::size_t button) {
    box.onPress(middleOf(box.buttonRect(button)), 1);
    box.onRelease(middleOf(box.buttonRect(button)));
}

using Input = std::function<void(KitMessageBox&)>;

// What the caller of the box gets for the flags and the user's input: the kit's box stands behind
// the alert, driven as the user would.
unsigned answerOf(unsigned flags, const Input& input) {
    // The previous handler is kept so it can be put back after the call. The EXPECT fails the case
    // if the input left the box unfinished, so every answer below comes from a closed box.
    const OsAlertHandler before = osSetAlertHandler([&](const OsAlertRequest& request) {
        KitMessageBox box(request);
        input(box);
        EXPECT_TRUE(box.finished());
        return box.answer();
    });
    // The number returned here is what the box answered after passing through kavoMsgBox, so each
    // case covers the way flags become buttons and the answer comes back.
    const unsigned answer = kavoMsgBox(nullptr, "Title", "Text", "", flags);
    // Restoring the earlier handler keeps each table case from seeing the one before it.
    osSetAlertHandler(before);
    return answer;
}

TEST(KitMessageBox, KeysAndClicksAnswerAsTheFlagsSay) {
    // The lambda captures the key list by value, so each Input still owns its keys after this
    // factory returns.
    const auto keys = [](std::vector<VstKeyCode> pressed) {
        return Input([pressed](KitMessageBox& box) {
            for (const VstKeyCode& code : pressed)
                box.onKey(code);
        });
    };
    const auto clickOn = [](std::size_t button) {
        return Input([button](KitMessageBox& box) { click(box, button); });
    };
    // Only the flags and the expected answers in the table decide a case; the key and click
    // helpers stay the same throughout.
    const VstKeyCode enter = key(VKEY_RETURN), escape = key(VKEY_ESCAPE), tab = key(VKEY_TAB);
    struct Case {
        unsigned flags;
        const char* what;
        Input input;
        unsigned answer;
    } const cases[] = {
        {0x801, "OK: Enter", keys({enter}), 1},
        {0x801, "OK: Escape answers nothing", keys({escape}), 0},
        {0x803, "OK/CANCEL: Enter on OK", keys({enter}), 1},
        {0x803, "OK/CANCEL: Escape is CANCEL", keys({escape}), 2},
        {0x803, "OK/CANCEL: Tab to CANCEL, Space", keys({tab, key(VKEY_SPACE)}), 2},
        {0x803, "OK/CANCEL: click CANCEL", clickOn(1), 2},
        {0x80C, "YES/NO: Escape is NO", keys({escape}), 8},
        {0x80C, "YES/NO: Tab wraps to YES", keys({tab, tab, key(VKEY_ENTER)}), 4},
        {0x80C, "YES/NO: Shift+Tab to NO", keys({key(VKEY_TAB, MODIFIER_SHIFT), enter}), 8},
        {0x80C, "YES/NO: click YES", clickOn(0), 4},
        {0x80E, "YES/NO/CANCEL: Escape is CANCEL", keys({escape}), 2},
        {0x80E, "YES/NO/CANCEL: Right, Enter is NO", keys({key(VKEY_RIGHT), enter}), 8},
        {0x80E, "YES/NO/CANCEL: Right stops at the last",
         keys({key(VKEY_RIGHT), key(VKEY_RIGHT), key(VKEY_RIGHT), enter}), 2},
        {0x80E, "YES/NO/CANCEL: click NO", clickOn(1), 8},
        {0x870, "abort/retry/ignore bits: the default button", keys({enter}), 1000},
        {0x0, "no flags: the default button", clickOn(0), 1000},
        {0x5, "YES only", keys({enter}), 4},
        {0x80C, "YES/NO: the window closed is NO", [](KitMessageBox& box) { box.cancel(); }, 8},
        {0x801, "OK: the window closed answers nothing", [](KitMessageBox& box) { box.cancel(); }, 0},
        // A question that replaces what was stored: Return and Space take the safe last button,
        // only a chosen first button replaces.
        {0x4803, "replacing OK/CANCEL: Enter is CANCEL", keys({enter}), 2},
        {0x4803, "replacing OK/CANCEL: Space is CANCEL", keys({key(VKEY_SPACE)}), 2},
        {0x4803, "replacing OK/CANCEL: Escape is CANCEL", keys({escape}), 2},
        {0x4803, "replacing OK/CANCEL: click OK", clickOn(0), 1},
        {0x4803, "replacing OK/CANCEL: Left to OK, Enter", keys({key(VKEY_LEFT), enter}), 1},
        {0x480C, "replacing YES/NO: Enter is NO", keys({enter}), 8},
        {0x480E, "replacing YES/NO/CANCEL: Enter is CANCEL", keys({enter}), 2},
        {0x80C, "YES/NO: Enter keeps YES", keys({enter}), 4},
    };
    // Every case gets a new handler and a new box, and the case's text labels any mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(answerOf(c.flags, c.input), c.answer) << c.what;
}

TEST(KitMessageBox, ButtonsShowTheCaptionsAndAClickNeedsPressAndReleaseOnOneButton) {
    OsAlertRequest request;
    request.buttons = {"YES", "NO", "CANCEL"};
    KitMessageBox box(request);
    EXPECT_EQ(box.captions(), request.buttons);
    // With three buttons, two neighbouring pairs are checked: each button must end strictly before
    // the next begins, and each must end within the box's width.
    for (std::size_t i = 0; i + 1 < request.buttons.size(); ++i) {
        EXPECT_LT(box.buttonRect(i).right, box.buttonRect(i + 1).left) << "side by side, in order";
        EXPECT_LE(box.buttonRect(i + 1).right, box.size().x);
    }
    // The press on YES and release on NO is not a click; the press and release at (1,1) miss every
    // button, so neither pair finishes the box.
    box.onPress(middleOf(box.buttonRect(0)), 1);
    box.onRelease(middleOf(box.buttonRect(1)));
    box.onPress(CPoint(1, 1), 1);
    box.onRelease(CPoint(1, 1));
    EXPECT_FALSE(box.finished()) << "dragged off the button, and a click beside the buttons";
    // With defaultButton left as the request was built, the focus stays on the first button.
    EXPECT_EQ(box.focus(), 0);

    OsAlertRequest replacing = request;
    replacing.defaultButton = 1;
    EXPECT_EQ(KitMessageBox(replacing).focus(), 1) << "the request's default button has the focus";
    // 9 lies past the three buttons, so the focus clamps to index 2, the last one.
    replacing.defaultButton = 9;
    EXPECT_EQ(KitMessageBox(replacing).focus(), 2) << "a default beyond the buttons is the last";

    OsAlertRequest none;
    // An empty request still gets a button, so the user can always close the box.
    KitMessageBox fallback(none);
    EXPECT_EQ(fallback.captions(), std::vector<std::string>{"OK"}) << "the platform's one default button";
}

TEST(KitMessageBox, LongTextWrapsAndScrolls) {
    OsAlertRequest request;
    // The 60 short lines, plus one line of 200 x's, a word with two-byte characters and 80 y's
    // that must wrap, give far more lines than the box can show.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += std::string(200, 'x') + " " + "Überlänge " + std::string(80, 'y');
    request.informative = text;
    request.buttons = {"OK"};
    KitMessageBox box(request);
    // ASSERT, because the scrolling checks below only mean something when the text overflows.
    ASSERT_GT(int(box.lines().size()), box.visibleLines());
    EXPECT_EQ(box.lines().front(), "line 0");
    EXPECT_EQ(box.firstLine(), 0);
    box.onKey(key(VKEY_DOWN));
    EXPECT_EQ(box.firstLine(), 1);
    // A wheel distance of 1000 is far past the range, so firstLine clamps at the line count minus
    // the visible count.
    box.onWheel(CPoint(), 1000);
    EXPECT_EQ(box.firstLine(), int(box.lines().size()) - box.visibleLines()) << "the last line at the bottom";
    // Page Up moves up by some amount; the test proves only that it leaves the bottom limit.
    box.onKey(key(VKEY_PAGEUP));
    EXPECT_LT(box.firstLine(), int(box.lines().size()) - box.visibleLines());
    // Scrolling by key or wheel never closes the box.
    EXPECT_FALSE(box.finished());
}

TEST(KitMessageBox, WrapKeepsWordsAndWholeCharacters) {
    // Every byte is one unit wide.
    const auto measure = [](const std::string& line) { return double(line.size()); };
    // "one two" is exactly 7 units wide, but adding " three" is not, so the break falls at the
    // space and the space is dropped.
    EXPECT_EQ(wrapText("one two three", 7, measure), (std::vector<std::string>{"one two", "three"}));
    // The two newlines give an empty line between "a" and "b"; the final newline adds no empty
    // line at the end.
    EXPECT_EQ(wrapText("a\n\nb\n", 7, measure), (std::vector<std::string>{"a", "", "b"}));
    // "ü" is two bytes: a break never falls between them.
    for (const std::string& line : wrapText("üüüüü", 3, measure))
        EXPECT_EQ(line, line.size() == 4 ? "üü" : "ü") << line;
    // Empty text yields no lines at all, not one empty line.
    EXPECT_TRUE(wrapText("", 7, measure).empty());
}

} // namespace
