#include "platform/gui/IPlatformFrame.h"

#include "platform/gui/x11PlatformFrame.h"

#include <atomic>

namespace VSTGUI {
namespace {

// Frames open as X11 windows unless a test or a host without a display installs another factory.
std::atomic<PlatformFrameFactory> processFactory{createX11PlatformFrame};

} // namespace

PlatformFrameFactory setPlatformFrameFactory(PlatformFrameFactory factory) {
    return processFactory.exchange(factory);
}

PlatformFrameFactory getPlatformFrameFactory() {
    return processFactory.load();
}

} // namespace VSTGUI
