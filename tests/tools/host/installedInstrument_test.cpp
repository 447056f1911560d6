// The instrument as an installation leaves it: installed under a prefix, started by a new user with
// none of the override variables, once and again.
#include "tests/support/processRun.h"
#include "tests/support/tempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The second start finds the user folder the first one made in the data home; the sound set must
// still come from the prefix.
TEST(InstalledInstrument, PlaysANoteOnItsFirstAndItsSecondStart) {
    tTempFolder temp;
    const std::string prefix = temp.file("prefix");
    const tProcessRun install =
        runProcess({ONDRIX_CMAKE_COMMAND, "--install", ONDRIX_BUILD_DIR, "--prefix", prefix}, temp.path());
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    ASSERT_TRUE(fs::is_regular_file(prefix + "/lib/vst/Ondrix.so"));
    ASSERT_TRUE(fs::is_regular_file(prefix + "/bin/ondrix-host"));
    ASSERT_TRUE(fs::is_regular_file(prefix + "/share/Kestrova/Ondrix/000 Melody.pth"));
    // Both skins the skin menu offers, and the manual where the Manual button opens it: the
    // application folder that the start below reports, followed by its name.
    for (const char* skin : {"Default", "Light"})
        EXPECT_TRUE(fs::is_regular_file(prefix + "/share/Kestrova/Ondrix/skins/" + skin + "/colors.txt"))
            << skin;
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/Kestrova/Ondrix/Ondrix.pdf"));

    // A new user: a home of their own and nothing else (the machine's data folders still point
    // into the test's folder, so the machine's own installation stays out of reach).
    for (const char* name :
         {"KAVO_APP_DATA_ROOT", "KAVO_USER_DATA_ROOT", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        unsetenv(name);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        const tProcessRun run = runProcess({prefix + "/bin/ondrix-host", "-n", "0:0.5:60:127", "--length",
                                            "0.5", "--out", "take", prefix + "/lib/vst/Ondrix.so"},
                                           temp.path());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("Path(App): " + prefix + "/share/Kestrova/Ondrix/"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(" Patches (Combi "), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Total 0 Patches"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("No factory data"), std::string::npos) << run.err;
        const std::vector<float> left = readWavFile(temp.file("take-out1-2.wav")).channel(0);
        float peak = 0.0f;
        for (const float v : left)
            peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f);
    }
    EXPECT_TRUE(fs::is_regular_file(temp.file("home/.local/share/Kestrova/Ondrix/120 User 1.usr")));
}

} // namespace
