// A host whose session opened and closed the instrument's editor in a real X window quits as it
// would without it, its own text still alive at its exit.
#include "tests/editor/quittingHost.h"
#include "tests/editor/shippedSkinEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HostQuitX11, HostWithItsOwnTextQuitsCleanlyAfterTheEditorWasShown) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs an X server (DISPLAY is not set)";
    tTempFolder temp;
    ASSERT_EQ(writeShippedData(temp), "");
    const tProcessRun run = runQuittingHost(temp, true);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(crashReport(run.err), "");
}

} // namespace
