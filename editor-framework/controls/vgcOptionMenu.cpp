/*
 * Implements the option menu and the drop-down list. setValue maps a 0-to-1 value to the nearest
 * entry index. A press goes to the shared click handling first and then to the kit's menu. draw
 * puts the current entry's text through vgcDrawTextBox over the background that drawBack picks.
 * The drop-down list is the same menu, started with centred text and the text controls' colours.
 */
#include "editor-framework/controls/vgcOptionMenu.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"

#include <cmath>

using namespace VSTGUI;

vgcOptionMenu::vgcOptionMenu(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                             CBitmap* backgroundWhileOpen, long style)
    : vgcTextMixin(listener, static_cast<int32_t>(tag), rect, listener, static_cast<int32_t>(tag), background,
                   backgroundWhileOpen, static_cast<int32_t>(style)) {}

void vgcOptionMenu::setValue(float newValue) {
    const int32_t count = getNbEntries();
    // Rounds to the nearest index. With 5 entries, 0.6 gives trunc(4 × 0.6 + 0.5) = trunc(2.9) =
    // 2, and 1.0 gives 4. With one entry, any number selects entry 0. With no entries, 0 < 0 fails
    // and the value is refused.
    const double position = std::trunc(static_cast<double>(count - 1) * newValue + 0.5);
    // Also refuses a value that is not a number.
    if (!(position >= 0.0 && position < count)) return;
    setCurrent(static_cast<int32_t>(position));
    // The raw value is stored, not index over count - 1, so 0.6 reads back as 0.6.
    value = newValue;
    setDirty();
}

CMouseEventResult vgcOptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // A click the shared handling takes returns before the kit's handler, so the menu does not
    // open.
    if (takeSharedClick(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COptionMenu::onMouseDown(where, buttons);
}

void vgcOptionMenu::drawBack(CDrawContext* context) {
    if (isOpen() && bgWhenOpen)
        context->drawBitmap(bgWhenOpen, size);
    else
        COptionMenu::drawBack(context);
}

void vgcOptionMenu::draw(CDrawContext* context) {
    // vgcDrawTextBox calls this control's drawBack first, so the open-state background shows
    // beneath the text.
    vgcDrawTextBox(*this, context, box, getEntry(getCurrentIndex()), size, fontColor, true);
    setDirty(false);
}

vgcDropdownList::vgcDropdownList(const CRect& rect, IControlListener* listener, long tag, CBitmap* background,
                                 CBitmap* backgroundWhileOpen, long style)
    : vgcOptionMenu(rect, listener, tag, background, backgroundWhileOpen, style) {
    setHoriAlign(kCenterText);
    // Without kavo::kFontSmaller the kit's font stays.
    if (kavo::kFontSmaller) setFont(kavo::kFontSmaller);
    setFontColor(kavo::kTextControlColour);
    setBackColor(kavo::kTextControlBackColour);
}
