/*
 * Draws an envelope display inside its rectangle with two fader components as handles, for attack
 * and release. The control gets no listener and tag -1, so it takes no mouse itself. Each handle's
 * travel x, height y and width are kept in a record, and placeComponent moves the component there.
 * Moving the attack's value also moves the start of the release travel. draw paints the
 * background, a line up to the attack handle, a straight or table-shaped path to the release
 * handle and an optional tail, and then the handles on top.
 */
#include "editor-framework/controls/vgcEnvAR.h"

#include "editor-framework/controls/vgcValueControls.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

#include <algorithm>
#include <cmath>

using namespace VSTGUI;

namespace {

// A value as a place along a travel: the points show their handles within 0..1 whatever value
// they hold, and a value that is not a number sits at the start.
double along(float value) {
    return std::isfinite(value) ? std::clamp(static_cast<double>(value), 0.0, 1.0) : 0.0;
}

// Truncates toward zero, so 37.9 gives 37 and -0.5 gives 0.
int32_t pixels(double size) {
    return static_cast<int32_t>(std::trunc(size));
}

} // namespace

vgcEnvAR::vgcEnvAR(const CRect& rect, CBitmap* background, vgcMultiFaderComponent* attack,
                   vgcMultiFaderComponent* release)
    : vgcControl(rect, nullptr, -1, background), components{attack, release} {
    // Both handles take their size from the release's handle bitmap.
    if (release) {
        if (CBitmap* handle = release->getHandle()) {
            handleWidth = pixels(handle->getWidth());
            handleHeight = pixels(handle->getHeight());
        }
    }
    // The release first: the attack's value then places the release point after it.
    for (int i : {kRelease, kAttack}) {
        // Without a component the travel is one handle wide, so handleOffset gives 0.
        records[i].width = components[i] ? pixels(components[i]->getWidth()) : handleWidth;
        records[i].x = 0;
        setComponentValue(i, 0.0f);
        // Level 1 puts the handle at the top, y 0.
        setComponentY(i, 1.0f);
    }
}

const vgcEnvAR::tComponent& vgcEnvAR::getComponentRecord(int i) const {
    // An index out of range reads the attack's record.
    return records[validComponent(i) ? i : kAttack];
}

vgcMultiFaderComponent* vgcEnvAR::getComponent(int i) const {
    return validComponent(i) ? components[i] : nullptr;
}

int32_t vgcEnvAR::handleOffset(int32_t width, float value) const {
    // With width 50, handleWidth 10 and value 0.5 this gives 40 * 0.5 = 20.
    return pixels((width - handleWidth) * along(value));
}

void vgcEnvAR::placeComponent(int i) {
    vgcMultiFaderComponent* component = components[i];
    if (!component) return;
    const CRect place(size.left + records[i].x, size.top + records[i].y,
                      size.left + records[i].x + records[i].width, size.top + records[i].y + handleHeight);
    component->setViewSize(place);
    component->setMouseableArea(place);
    component->setBackOffset(place.getTopLeft());
}

void vgcEnvAR::setCurve(const float* table, unsigned int length) {
    // Only the pointer is kept and every draw reads it, so the table must stay valid while it is
    // set. A null table or zero length draws a straight line.
    curve = table;
    curveLength = length;
    setDirty();
}

void vgcEnvAR::setComponentValue(int i, float value) {
    if (!validComponent(i)) return;
    if (components[i]) components[i]->setValue(value);
    if (i == kAttack) {
        // The release travel starts right after the attack handle.
        records[kRelease].x =
            components[kAttack] ? handleOffset(records[kAttack].width, value) + handleWidth + 1 : 1;
        placeComponent(kRelease);
    }
    setDirty();
}

void vgcEnvAR::setComponentY(int i, float level) {
    if (!validComponent(i)) return;
    // With height 60, handle 10 and level 0.25 this is 50 * 0.75 = 37.5, which truncates to 37.
    records[i].y = pixels((size.getHeight() - handleHeight) * (1.0 - along(level)));
    placeComponent(i);
    setDirty();
}

void vgcEnvAR::setTail(bool on) {
    // An unchanged flag causes no redraw.
    if (tail == on) return;
    tail = on;
    setDirty();
}

void vgcEnvAR::setLineColour(const CColor& colour) {
    if (lineColour == colour) return;
    lineColour = colour;
    setDirty();
}

void vgcEnvAR::draw(CDrawContext* context) {
    if (CBitmap* picture = getBackground()) context->drawBitmap(picture, size);

    context->saveGlobalState();
    context->setFrameColor(lineColour);
    context->setDrawMode(kAntiAliasing);
    context->setLineWidth(1.0);
    // Points relative to the display's left and top.
    const auto at = [this](int64_t x, int64_t y) {
        return CPoint(size.left + static_cast<double>(x), size.top + static_cast<double>(y));
    };
    const tComponent& a = records[kAttack];
    const tComponent& r = records[kRelease];
    const int32_t middle = handleHeight / 2;
    // This is the attack handle's left edge, measured from the display's left.
    const int64_t attackX =
        components[kAttack] ? a.x + handleOffset(a.width, components[kAttack]->getValue()) : 0;

    if (components[kAttack])
        context->drawLine(at(0, pixels(size.getHeight()) - 1), at(attackX, a.y + middle));

    if (vgcMultiFaderComponent* release = components[kRelease]) {
        // The path starts at the attack handle's right edge, or at the attack record's x when
        // there is no attack component.
        const int64_t startX = components[kAttack] ? attackX + handleWidth : a.x;
        const int64_t startY = a.y + middle;
        const int64_t releaseOffset = handleOffset(r.width, release->getValue());
        const int64_t endX = r.x + releaseOffset;
        const int64_t endY = r.y + middle;

        context->beginPath();
        context->pathMoveTo(at(startX, startY));
        if (curve && curveLength > 0) {
            // The table read backwards, from the attack level at the start to the release level.
            const int64_t n = endX - startX - 1;
            const int64_t d = std::max<int64_t>(1, n);
            for (int64_t k = 0; k < endX - startX; ++k) {
                // Entry value 1 keeps the attack's level and 0 reaches the release's level. The
                // last column reads entry 1.
                const double e = curve[1 + (n - k) * curveLength / d];
                context->pathLineTo(at(startX + k, startY + pixels((1.0 - e) * (endY - startY) + 0.5)));
            }
        }
        context->pathLineTo(at(endX, endY));
        context->drawPath(kDrawStroked);

        if (tail)
            context->drawLine(at(r.x + handleWidth + releaseOffset, endY), at(pixels(size.getWidth()), endY));
    }
    context->restoreGlobalState();

    // The handles are drawn after the lines so they cover them.
    for (vgcMultiFaderComponent* component : components)
        if (component) component->draw(context);
    setDirty(false);
}
