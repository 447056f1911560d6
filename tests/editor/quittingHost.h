#pragma once

// The quitting host (quittingHost.cpp) over the built plug-in, as the tests run it: in the
// temporary folder, over the default sound set and the generated skin written there, so that the
// instance draws its skin and measures its texts as it does for a user.

#include "tests/support/processRun.h"
#include "tests/support/tempFolder.h"

#include <string>

// Runs the host to its end; `editor` also opens the editor in a window (needs DISPLAY). Without
// it, DISPLAY is taken from the host's environment: the instance never sees a display.
tProcessRun runQuittingHost(const tTempFolder& temp, bool editor);

// What a sanitizer or the C library's assertions wrote, empty when nothing.
std::string crashReport(const std::string& err);
