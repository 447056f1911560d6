#include "tests/editor/quittingHost.h"

#include "tests/support/InProcessHost.h"

#include <cstdlib>
#include <optional>
#include <vector>

tProcessRun runQuittingHost(const tTempFolder& temp, bool editor) {
    const char* display = std::getenv("DISPLAY");
    const std::optional<std::string> savedDisplay =
        display ? std::optional<std::string>(display) : std::nullopt;
    if (!editor) unsetenv("DISPLAY");
    // The host's own text stays alive on purpose: what cairo and fontconfig hold for it at the end
    // is the host's, not a leak of ours.
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    const std::optional<std::string> savedLeakOptions =
        leakOptions ? std::optional<std::string>(leakOptions) : std::nullopt;
    setenv("LSAN_OPTIONS", "suppressions=" ONDRIX_HOST_FONTS_SUPPRESSIONS, 1);
    std::vector<std::string> args = {ONDRIX_QUITTING_HOST_PATH, ondrixPluginPath()};
    if (editor) args.push_back("--editor");
    const tProcessRun run = runProcess(args, temp.path());
    if (savedLeakOptions)
        setenv("LSAN_OPTIONS", savedLeakOptions->c_str(), 1);
    else
        unsetenv("LSAN_OPTIONS");
    if (savedDisplay) setenv("DISPLAY", savedDisplay->c_str(), 1);
    return run;
}

std::string crashReport(const std::string& err) {
    for (const char* mark : {"Sanitizer", "runtime error:", "Assertion", "X Error"})
        if (err.find(mark) != std::string::npos) return err;
    return "";
}
