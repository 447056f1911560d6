/*
 * Draws the pieces the kit's dialogs share: a rectangle's outline, and a button as a filled face,
 * then its outline, then its caption, so that the outline and text lie over the fill.
 */
#include "platform/gui/kitDialog.h"

#include "platform/gui/CDrawContext.h"

namespace VSTGUI::dialogLook {
namespace {
const CColor kButton = {228, 228, 228, 255};
const CColor kButtonDown = {200, 200, 200, 255};
} // namespace

void drawOutline(CDrawContext& context, const CRect& box, bool focus, double focusWidth) {
    const double width = focus ? focusWidth : 1;
    context.setFrameColor(focus ? kFocus : kBorder);
    context.setLineWidth(width);
    // A stroke is centred on its path, so insetting by half the width keeps it inside the box: a
    // 3-wide focus ring runs 1.5 units in from each edge.
    const double inset = width / 2;
    context.drawRect(CRect(box.left + inset, box.top + inset, box.right - inset, box.bottom - inset),
                     kDrawStroked);
}

void drawButton(CDrawContext& context, const CRect& box, const char* caption, bool focus, bool down) {
    context.setFillColor(down ? kButtonDown : kButton);
    context.drawRect(box, kDrawFilled);
    drawOutline(context, box, focus, 3);
    context.setFontColor(kText);
    context.drawString(caption, box);
}

} // namespace VSTGUI::dialogLook
