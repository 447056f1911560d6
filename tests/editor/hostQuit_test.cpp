// A host whose session holds the instrument quits as it would without it: the plug-in leaves the
// process's shared drawing libraries to the host, whose own text is still alive at its exit.
#include "tests/editor/quittingHost.h"
#include "tests/editor/shippedSkinEditor.h"

#include <gtest/gtest.h>

namespace {

TEST(HostQuit, HostWithItsOwnTextQuitsCleanlyAfterTheInstanceClosed) {
    tTempFolder temp;
    ASSERT_EQ(writeShippedData(temp), "");
    const tProcessRun run = runQuittingHost(temp, false);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(crashReport(run.err), "");
}

} // namespace
