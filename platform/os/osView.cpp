/*
 * Implements the in-memory view. It stores its frame and autoresize flag, records every
 * invalidated rectangle in order, and counts frame changes made while autoresizing is on.
 */
#include "platform/os/osView.h"

OsMemoryView::OsMemoryView(const OsRect& frame, double screenX, double screenY)
    : viewFrame(frame), originX(screenX), originY(screenY) {}

OsRect OsMemoryView::frame() const {
    return viewFrame;
}

void OsMemoryView::setFrame(const OsRect& frame) {
    // The change is counted when the flag is on at the time of the call, and the flag starts out
    // on.
    if (autoresizing) ++autoresizedFrameChanges;
    viewFrame = frame;
}

bool OsMemoryView::autoresizes() const {
    return autoresizing;
}

void OsMemoryView::setAutoresizes(bool on) {
    autoresizing = on;
}

void OsMemoryView::invalidate(const OsRect& area) {
    invalidatedAreas.push_back(area);
}

OsRect OsMemoryView::frameInScreen() const {
    // Only the origin is shifted: a frame at 10,20 under a parent whose origin is at screen 100,50
    // lies at 110,70, with the same size.
    return {originX + viewFrame.x, originY + viewFrame.y, viewFrame.width, viewFrame.height};
}
