/*
 * Pins down the message-box layer through a recorder that captures each alert request and supplies
 * the numeric response. kavoMsgBox builds one alert from a title, text, detail and flag word, then
 * maps the response back to a flag. The kavoErrorBox functions raise critical alerts and log a
 * line first. Table tests run every case against one tLogLines and one tAlertRecorder, so
 * alerts[i] lines up with cases[i]. Any response is queued with user.answer before the call that
 * consumes it, and the last test covers kavoError's text and comparisons.
 */
#include "framework/platform/kavoMsgBox.h"
#include "framework/platform/kavoWnd.h"
#include "tests/support/alertRecorder.h"
#include "tests/support/logLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Buttons = std::vector<std::string>;

// Informative text is the text and the detail joined by a blank line when both are set, whichever
// one is non-empty otherwise, and empty when both are empty; the title always becomes the message.
TEST(KavoMsgBox, InformativeTextJoinsTextAndDetail) {
    struct Case {
        const char* text;
        const char* detail;
        const char* informative;
    } const cases[] = {
        {"file can't be accessed.", "/a/b.usr", "file can't be accessed.\n\n/a/b.usr"},
        {"text only", "", "text only"},
        {"", "detail only", "detail only"},
        {"", "", ""},
    };
    tLogLines log;
    tAlertRecorder user;
    for (const auto& c : cases)
        kavoMsgBox(nullptr, "Title", c.text, c.detail, 0x1);
    const auto alerts = user.alerts();
    ASSERT_EQ(alerts.size(), std::size(cases));
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        EXPECT_EQ(alerts[i].informative, cases[i].informative) << i;
        EXPECT_EQ(alerts[i].message, "Title") << i;
    }
}

// For example 0x801 and 0x3801 both give a critical alert with only OK, while 0x870 and 0x1000
// give no buttons, the first critical and the second a warning.
TEST(KavoMsgBox, StyleAndButtonsFollowTheFlags) {
    struct Case {
        unsigned flags;
        OsAlertStyle style;
        Buttons buttons;
    } const cases[] = {
        {0x801, OsAlertStyle::critical, {"OK"}},
        {0x5, OsAlertStyle::informational, {"YES"}},
        {0x80E, OsAlertStyle::critical, {"YES", "NO", "CANCEL"}},
        {0x870, OsAlertStyle::critical, {}},
        {0x1000, OsAlertStyle::warning, {}},
        {0x200B, OsAlertStyle::warning, {"OK", "NO", "CANCEL"}},
        {0x3801, OsAlertStyle::critical, {"OK"}},
        {0, OsAlertStyle::informational, {}},
    };
    tLogLines log;
    tAlertRecorder user;
    for (const auto& c : cases)
        kavoMsgBox(nullptr, "t", "x", "", c.flags);
    const auto alerts = user.alerts();
    ASSERT_EQ(alerts.size(), std::size(cases));
    for (std::size_t i = 0; i < alerts.size(); ++i) {
        EXPECT_EQ(alerts[i].style, cases[i].style) << std::hex << cases[i].flags;
        EXPECT_EQ(alerts[i].buttons, cases[i].buttons) << std::hex << cases[i].flags;
    }
    // Each line matches once: 0x80E is the only critical case with YES NO CANCEL, and 0x1000 is
    // the only warning without buttons, which is logged as default button.
    EXPECT_EQ(log.count("- Alert (critical) t: x [YES NO CANCEL]"), 1);
    EXPECT_EQ(log.count("- Alert (warning) t: x [default button]"), 1);
}

// With flags 0x803, response 1000 yields 1 and 1001 yields 2; with flags 0, response 1000 comes
// back unchanged and 1001 becomes 0; responses outside the buttons, such as 999 or 1003 for 0x3,
// yield 0.
TEST(KavoMsgBox, TheAnswerIsTheFlagOfThePressedButton) {
    struct Case {
        unsigned flags;
        int response;
        unsigned result;
    } const cases[] = {
        {0x5, 1000, 4},   {0, 1000, 1000},  {0, 1001, 0},        {0x803, 1000, 1}, {0x803, 1001, 2},
        {0x80E, 1002, 2}, {0x80E, 1001, 8}, {0xA, 1000, 8},      {0xA, 1001, 2},   {0x2, 1000, 2},
        {0x3, 1003, 0},   {0x3, 999, 0},    {0x870, 1000, 1000},
    };
    tLogLines log;
    tAlertRecorder user;
    for (const auto& c : cases) {
        user.answer(c.response);
        EXPECT_EQ(kavoMsgBox(nullptr, "", "", "", c.flags), c.result)
            << std::hex << c.flags << " " << std::dec << c.response;
    }
}

TEST(KavoMsgBox, TheWindowOnlyLeadsToItsView) {
    tLogLines log;
    tAlertRecorder user;
    int view = 0;
    kavoWnd window(&view);
    EXPECT_EQ(kavoMsgBox(&window, "t", "x", "", 0x1), 1u);
}

// Each response is put to all five boxes in turn, so the alerts come five per case in call order
// and indexes 0 to 4 are the first case's boxes. A response of -1000 yields zero or false from
// every box.
TEST(KavoErrorBox, TheAnswersOfEachBox) {
    struct Case {
        int response;
        unsigned box;
        bool oc, yn;
        unsigned ync, ari;
    } const cases[] = {
        {1000, 1, true, true, 4, 1000},
        {1001, 0, false, false, 8, 0},
        {1002, 0, false, false, 2, 0},
        {-1000, 0, false, false, 0, 0},
    };
    tLogLines log;
    tAlertRecorder user;
    for (const auto& c : cases) {
        user.answer(c.response);
        EXPECT_EQ(kavoErrorBox("t", "d"), c.box) << c.response;
        EXPECT_EQ(kavoErrorBoxOC("t", "d"), c.oc) << c.response;
        EXPECT_EQ(kavoErrorBoxYN("t", "d"), c.yn) << c.response;
        EXPECT_EQ(kavoErrorBoxYNC("t", "d"), c.ync) << c.response;
        EXPECT_EQ(kavoErrorBoxARI("t", "d"), c.ari) << c.response;
    }
    const auto alerts = user.alerts();
    ASSERT_EQ(alerts.size(), 5u * std::size(cases));
    EXPECT_EQ(alerts[0].buttons, Buttons{"OK"});
    EXPECT_EQ(alerts[1].buttons, (Buttons{"OK", "CANCEL"}));
    EXPECT_EQ(alerts[2].buttons, (Buttons{"YES", "NO"}));
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(alerts[i].style, OsAlertStyle::critical) << i;
}

// With no recorder to supply a response, each box here must report that nothing was confirmed.
TEST(KavoErrorBox, NoOneToAnswerIsNoConfirmation) {
    tLogLines log;
    EXPECT_EQ(kavoErrorBox("t", "d"), 0u);
    EXPECT_FALSE(kavoErrorBoxOC("t", "d"));
    EXPECT_FALSE(kavoErrorBoxYN("t", "d"));
}

TEST(KavoErrorBox, TheErrorLineIsLoggedBeforeTheAlertAndAQuestionIsNoError) {
    enum class Box { error, okCancel, okCancelReplace, yesNo, yesNoCancel };
    struct Case {
        const char* text;
        const char* detail;
        Box box;
        const char* line;
    } const cases[] = {
        {"file can't be accessed.", "/a/b.usr", Box::error, "[ERROR] file can't be accessed. - /a/b.usr\n"},
        {"text only", "", Box::error, "[ERROR] text only\n"},
        {"", "detail only", Box::error, "[ERROR] detail only\n"},
        {"text only", "", Box::yesNoCancel, "text only - \n"},
        {"", "detail only", Box::yesNoCancel, " - detail only\n"},
        {"Are you sure?", "Clear All MIDI Assignments", Box::okCancel,
         "Are you sure? - Clear All MIDI Assignments\n"},
        {"Are you sure?", "Replace", Box::okCancelReplace, "Are you sure? - Replace\n"},
        {"Save?", "", Box::yesNo, "Save?\n"},
    };
    tLogLines log;
    tAlertRecorder user;
    for (const auto& c : cases) {
        bool loggedBefore = false;
        // The callback runs while the alert is being raised, so finding the exact line, newline
        // included, in the log at that moment shows it was written first.
        user.onAlert([&](const OsAlertRequest&) {
            const std::vector<std::string> lines = log.lines();
            loggedBefore = std::count(lines.begin(), lines.end(), c.line) == 1;
        });
        switch (c.box) {
        case Box::error:
            kavoErrorBox(c.text, c.detail);
            break;
        case Box::okCancel:
            kavoErrorBoxOC(c.text, c.detail);
            break;
        case Box::okCancelReplace:
            kavoErrorBoxOCReplace(c.text, c.detail);
            break;
        case Box::yesNo:
            kavoErrorBoxYN(c.text, c.detail);
            break;
        case Box::yesNoCancel:
            kavoErrorBoxYNC(c.text, c.detail);
            break;
        }
        EXPECT_TRUE(loggedBefore) << c.line;
        // Clearing keeps each case's count to its own line.
        log.clear();
    }
}

// toString returns a new kavoStr owned by the unique_ptr; a default-built error differs from 5,
// and reset makes an error equal to 0.
TEST(KavoError, TextAndComparisons) {
    kavoError a, b;
    a = 5;
    const std::unique_ptr<kavoStr> text(a.toString());
    EXPECT_STREQ(text->c(), "Unknown error");
    EXPECT_TRUE(a == 5);
    EXPECT_TRUE(a != b);
    b = a;
    EXPECT_TRUE(a == b);
    b.reset();
    EXPECT_TRUE(b == 0);
    EXPECT_FALSE(a == b);
}

} // namespace
