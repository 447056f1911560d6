#include "editor-framework/controls/vgcControl.h"

#include "editor-framework/controls/vgcButtons.h"
#include "editor-framework/controls/vgcOptionMenu.h"
#include "editor-framework/controls/vgcTextEdit.h"
#include "editor-framework/controls/vgcTextLabel.h"
#include "editor-framework/controls/vgcValueControls.h"
#include "framework/shell/kavoVST.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"

#include <algorithm>
#include <array>

using namespace VSTGUI;

namespace kavo {

const CColor vgcAttachedLabelColor[kAttachedLabelLines] = {
    {0xFF, 0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF, 0xFF}, {0xFF, 0x00, 0xFF, 0xFF}};

CFontDesc* kFontNormal = nullptr;
CFontDesc* kFontSmall = nullptr;
CFontDesc* kFontSmaller = nullptr;
CFontDesc* kFontVerySmall = nullptr;
CFontDesc* kFontSmallest = nullptr;

vgcEvent vgcDecodeEvent(float reported) {
    if (reported < 0) return {vgcEventKind::rightClick, -1.0f - reported};
    if (reported == kEventTextChanged) return {vgcEventKind::textChanged, 0.0f};
    if (reported >= kEventDrop && reported < kEventTextChanged)
        return {vgcEventKind::drop, reported - kEventDrop};
    if (reported >= 7.0f && reported < kEventDrop) return {vgcEventKind::wheel, reported - kEventWheel};
    if (reported >= kEventDoubleClick && reported < 7.0f)
        return {vgcEventKind::doubleClick, reported - kEventDoubleClick};
    return {vgcEventKind::value, reported};
}

} // namespace kavo

namespace {

// The fonts themselves, apart from the published pointers, so that a second editor finds them.
std::array<CFontDesc*, 5> createdFonts{};

std::array<CFontDesc**, 5> publishedFonts() {
    return {&kavo::kFontNormal, &kavo::kFontSmall, &kavo::kFontSmaller, &kavo::kFontVerySmall,
            &kavo::kFontSmallest};
}

constexpr std::array<double, 5> kFontSizes = {12.0, 11.0, 10.5, 9.0, 5.5};

} // namespace

void vgcCustomInit() {
    kavoVSTSyncCS.enter();
    const auto published = publishedFonts();
    for (size_t i = 0; i < createdFonts.size(); ++i) {
        if (!createdFonts[i]) createdFonts[i] = new CFontDesc("Helvetica", kFontSizes[i], 0);
        *published[i] = createdFonts[i];
    }
    kavoVSTSyncCS.leave();
}

void vgcCustomClose() {
    kavoVSTSyncCS.enter();
    // Another instance's editor may still draw with them.
    if (kavoVSTNumInstances <= 1) {
        const auto published = publishedFonts();
        for (size_t i = 0; i < createdFonts.size(); ++i) {
            if (createdFonts[i]) createdFonts[i]->forget();
            createdFonts[i] = nullptr;
            *published[i] = nullptr;
        }
    }
    kavoVSTSyncCS.leave();
}

namespace {
template <class Control> vgcTextLabel* labelAs(CControl* control) {
    auto* typed = dynamic_cast<Control*>(control);
    return typed ? typed->getLabel() : nullptr;
}
} // namespace

vgcTextLabel* vgcAttachedLabel(CControl* control) {
    if (!control) return nullptr;
    if (vgcTextLabel* label = labelAs<vgcOnOffButton>(control)) return label;
    if (vgcTextLabel* label = labelAs<vgcKickButton>(control)) return label;
    if (vgcTextLabel* label = labelAs<vgcAnimKnob>(control)) return label;
    if (vgcTextLabel* label = labelAs<vgcSlider>(control)) return label;
    if (vgcTextLabel* label = labelAs<vgcOptionMenu>(control)) return label;
    if (vgcTextLabel* label = labelAs<vgcTextEdit>(control)) return label;
    return labelAs<vgcTextLabel>(control);
}

vgcTextLabel* vgcMakeAttachedLabel(const CRect& control, int32_t tag, long lines, long width, long height) {
    const long n = std::clamp(lines, 0L, static_cast<long>(kavo::kAttachedLabelLines));
    const double left = std::max(control.left, control.right - static_cast<double>(width / 2));
    const double top = std::max(control.top, control.bottom - static_cast<double>(height * n));
    // A negative width or height extends the label to the left or upward.
    const double right = left + static_cast<double>(width);
    const double bottom = top + static_cast<double>(height);
    const CRect place(std::min(left, right), std::min(top, bottom), std::max(left, right),
                      std::max(top, bottom));
    auto* label = new vgcTextLabel(place, nullptr, tag, nullptr, nullptr, n, kShadowText);
    for (long i = 0; i < n; ++i)
        label->setFontColor(kavo::vgcAttachedLabelColor[i], i);
    label->setShadowColor(kBlackCColor);
    label->setTransparency(true);
    return label;
}

void vgcReleaseLabel(vgcTextLabel* label) {
    if (label) label->forget();
}

CView* vgcLabelView(vgcTextLabel* label) {
    return label;
}

void vgcDrawLabel(vgcTextLabel* label, CDrawContext* context) {
    if (label) label->draw(context);
}

namespace {

// Draws the labels of the container's controls and of the containers inside it that reach into
// the area (in the overlay's drawing space); `shift` takes a point of the container's children's
// space into that space. The overlay covers its whole parent, so every redraw walks every view
// shown: each is asked through the kit's virtual queries, never a dynamic_cast, which would cost
// more than the redraw of a few meters.
void drawLabelsIn(const CViewContainer& container, const CView& overlay, CDrawContext* context, CPoint shift,
                  const CRect& area) {
    for (int32_t i = 0; i < container.getNbViews(); ++i) {
        CView* view = container.getView(i);
        if (!view || view == &overlay || !view->isVisible()) continue;
        // A container draws its views moved by its children's origin (a scroll view by its offset too).
        if (CViewContainer* inner = view->asViewContainer()) {
            drawLabelsIn(*inner, overlay, context, shift + inner->childOrigin(), area);
            continue;
        }
        CView* label = view->attachedView();
        if (!label) continue;
        // A label draws its lines one under the other from its place down, with a shadow, and a
        // text wider than the label runs past its sides: a margin of the label's size around all
        // it may draw.
        const CRect& own = label->getViewSize();
        const double width = own.getWidth();
        const double height = own.getHeight();
        CRect reach(own.left - width, own.top - height, own.right + width,
                    own.top + height * (kavo::kAttachedLabelLines + 1));
        if (!reach.offset(shift).rectOverlap(area)) continue;
        context->saveGlobalState();
        context->translate(shift);
        label->draw(context);
        context->restoreGlobalState();
    }
}

} // namespace

vgcLabelOverlay::vgcLabelOverlay(const CRect& size) : CView(size) {
    setMouseEnabled(false);
}

void vgcLabelOverlay::draw(CDrawContext* context) {
    // The overlay draws in its parent's children's space, the space of the parent's own controls.
    CRect area;
    context->getClipRect(area);
    if (const CViewContainer* parent = getParentView()) drawLabelsIn(*parent, *this, context, CPoint(), area);
    setDirty(false);
}

vgcControl::vgcControl(const CRect& rect, IControlListener* listener, long tag, CBitmap* background)
    : vgcMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag), background) {}

void vgcControl::draw(CDrawContext* context) {
    (void)context;
    setDirty(false);
}

CMouseEventResult vgcControl::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    return reportClick(buttons);
}

bool vgcControl::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    (void)where;
    return takeWheelCode(distance, buttons);
}
