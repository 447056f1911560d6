// A test program that draws fills cairo's and fontconfig's caches for the whole process. When its
// tests are over they are given back, so that the leak checker reports our own memory only. The
// program is ours, so it may; the plug-in never does this in a host's process.
#include "platform/gui/CFontDesc.h"

#include <gtest/gtest.h>

namespace {

class tDrawingCaches : public ::testing::Environment {
public:
    void TearDown() override { VSTGUI::releaseDrawingCaches(); }
};

[[maybe_unused]] const auto* const drawingCaches = ::testing::AddGlobalTestEnvironment(new tDrawingCaches);

} // namespace
