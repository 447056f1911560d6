#include "platform/gui/IPlatformFrame.h"

#include <atomic>

namespace VSTGUI {
namespace {

// No window system yet: until one installs its factory, frames cannot open.
std::atomic<PlatformFrameFactory> processFactory{nullptr};

} // namespace

PlatformFrameFactory setPlatformFrameFactory(PlatformFrameFactory factory) {
    return processFactory.exchange(factory);
}

PlatformFrameFactory getPlatformFrameFactory() {
    return processFactory.load();
}

} // namespace VSTGUI
