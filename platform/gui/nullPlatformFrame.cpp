/*
 * Backs the null frame. Device-pixel rectangles become origin-and-size OsRects for the memory
 * view, each redraw records into the frame's one log, and the factory refuses a null parent.
 */
#include "platform/gui/nullPlatformFrame.h"

namespace VSTGUI {
namespace {

// A rectangle from (10, 20) to (110, 70) becomes x 10, y 20, width 100, height 50.
OsRect toOsRect(const CRect& r) {
    return {r.left, r.top, r.getWidth(), r.getHeight()};
}

} // namespace

CNullPlatformFrame::CNullPlatformFrame(const CRect& devicePixels) : view(toOsRect(devicePixels)) {}

void CNullPlatformFrame::invalidRect(const CRect& devicePixels) {
    view.invalidate(toOsRect(devicePixels));
}

void CNullPlatformFrame::setSize(const CRect& devicePixels) {
    view.setFrame(toOsRect(devicePixels));
}

CDrawContext* CNullPlatformFrame::createDrawContext(IPlatformBitmap* backBuffer, double zoom) {
    return new CRecordingDrawContext(backBuffer, zoom, log);
}

IPlatformFrame* createNullPlatformFrame(IPlatformFrameCallback* frame, void* parent,
                                        const CRect& devicePixels) {
    (void)frame;
    if (!parent) return nullptr;
    return new CNullPlatformFrame(devicePixels);
}

} // namespace VSTGUI
