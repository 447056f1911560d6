/*
 * Tests the alert service: the registered handler answers osRunAlert, and with no handler the
 * answer is kOsAlertNoAnswer. Critical error boxes that find no handler are held until
 * osShowHeldAlerts passes them to one. The fixture clears the handler for each test and restores
 * the earlier one; held alerts outlive a test, so they must be drained before counting.
 */
#include "platform/os/osAlert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Removes any handler for the test and puts the one before back afterwards.
class OsAlertTest : public ::testing::Test {
protected:
    // osSetAlertHandler returns the handler it replaces, which is how the fixture saves it.
    void SetUp() override { saved = osSetAlertHandler({}); }
    void TearDown() override { osSetAlertHandler(saved); }
    OsAlertHandler saved;
};

TEST_F(OsAlertTest, WithoutAHandlerNobodyAnswers) {
    OsAlertRequest request;
    request.buttons = {"OK"};
    EXPECT_EQ(osRunAlert(request), kOsAlertNoAnswer);
}

TEST_F(OsAlertTest, TheHandlerSeesTheRequestAndAnswersIt) {
    std::optional<OsAlertRequest> seen;
    osSetAlertHandler([&](const OsAlertRequest& request) {
        seen = request;
        // Registering from inside the handler must not dead-lock: no lock is held meanwhile.
        osSetAlertHandler([](const OsAlertRequest&) { return 7; });
        // One past kOsAlertFirstButton is the second button; the check below expects 1001, so the
        // first button answers 1000.
        return kOsAlertFirstButton + 1;
    });
    const OsAlertRequest request{OsAlertStyle::warning, "Title", "Text", {"YES", "NO"}};
    EXPECT_EQ(osRunAlert(request), 1001);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->style, OsAlertStyle::warning);
    EXPECT_EQ(seen->message, "Title");
    EXPECT_EQ(seen->informative, "Text");
    EXPECT_EQ(seen->buttons, request.buttons);

    // The handler set inside the first call replaced it, so this call reaches the one answering 7.
    EXPECT_EQ(osRunAlert(request), 7) << "the handler registered last answers";
    // A true result shows a handler was there to be removed.
    EXPECT_TRUE(osSetAlertHandler({}));
    EXPECT_EQ(osRunAlert(request), kOsAlertNoAnswer);
}

TEST_F(OsAlertTest, ErrorBoxesWithoutAHandlerWaitForOne) {
    std::vector<std::string> shown;
    const auto record = [&](const OsAlertRequest& request) {
        shown.push_back(request.informative);
        return kOsAlertFirstButton;
    };
    // Whatever earlier tests left behind goes first.
    osSetAlertHandler(record);
    // Drains boxes held by earlier tests into record, then clears them, so the counts below see
    // only this test's.
    osShowHeldAlerts();
    osSetAlertHandler({});
    shown.clear();

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(osRunAlert({OsAlertStyle::critical, "Title", "damaged " + std::to_string(i), {"OK"}}),
                  kOsAlertNoAnswer);
    // A critical alert with two buttons is a question; as the checks below show, it is not held.
    EXPECT_EQ(osRunAlert({OsAlertStyle::critical, "Title", "a question", {"OK", "CANCEL"}}),
              kOsAlertNoAnswer);
    // With no handler, showing held boxes does nothing and keeps them.
    osShowHeldAlerts();
    EXPECT_TRUE(shown.empty()) << "nobody to show them yet";

    osSetAlertHandler(record);
    osShowHeldAlerts();
    const std::vector<std::string> last8 = {"damaged 2", "damaged 3", "damaged 4", "damaged 5",
                                            "damaged 6", "damaged 7", "damaged 8", "damaged 9"};
    // Ten were held but only eight remain, so the two oldest, damaged 0 and 1, were dropped.
    EXPECT_EQ(shown, last8) << "the last 8, oldest first, no question";
    osShowHeldAlerts();
    // A second call shows nothing new: each held box is removed once it has been shown.
    EXPECT_EQ(shown.size(), last8.size()) << "each once";
}

} // namespace
