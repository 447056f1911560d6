/*
 * Keeps the image frame's view in step with the device-pixel rectangles it is given, and turns
 * each invalidation into a count and a growing union instead of a redraw.
 */
#include "platform/gui/imagePlatformFrame.h"

namespace VSTGUI {
namespace {

OsRect toOsRect(const CRect& r) {
    return {r.left, r.top, r.getWidth(), r.getHeight()};
}

} // namespace

CImagePlatformFrame::CImagePlatformFrame(const CRect& devicePixels) : view(toOsRect(devicePixels)) {}

void CImagePlatformFrame::invalidRect(const CRect& devicePixels) {
    shownUnion.unite(devicePixels);
    ++shown;
}

void CImagePlatformFrame::setSize(const CRect& devicePixels) {
    view.setFrame(toOsRect(devicePixels));
}

void CImagePlatformFrame::clearShown() {
    shown = 0;
    shownUnion = CRect();
}

IPlatformFrame* createImagePlatformFrame(IPlatformFrameCallback* frame, void* parent,
                                         const CRect& devicePixels) {
    (void)frame;
    // A null parent gives no frame; the callback is not kept by the frame.
    if (!parent) return nullptr;
    return new CImagePlatformFrame(devicePixels);
}

} // namespace VSTGUI
