#include "platform/os/osAlert.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Removes any handler for the test and puts the one before back afterwards.
class OsAlertTest : public ::testing::Test {
protected:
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
        return kOsAlertFirstButton + 1;
    });
    const OsAlertRequest request{OsAlertStyle::warning, "Title", "Text", {"YES", "NO"}};
    EXPECT_EQ(osRunAlert(request), 1001);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->style, OsAlertStyle::warning);
    EXPECT_EQ(seen->message, "Title");
    EXPECT_EQ(seen->informative, "Text");
    EXPECT_EQ(seen->buttons, request.buttons);

    EXPECT_EQ(osRunAlert(request), 7) << "the handler registered last answers";
    EXPECT_TRUE(osSetAlertHandler({}));
    EXPECT_EQ(osRunAlert(request), kOsAlertNoAnswer);
}

} // namespace
