/*
 * A pop-up menu control whose entries are a flat list of titles with optional ticks. `setCurrent`
 * and `setValue` keep the current index and the value in step. A left click runs `popup`, which
 * builds a request from the entries through `showMenu` and waits for the platform presenter's
 * answer. It applies the chosen index, tells the listener, and brackets the whole wait with
 * `beginEdit` and `endEdit`.
 */
#include "platform/gui/COptionMenu.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/os/osMenu.h"

namespace VSTGUI {

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* bgWhenOpen, int32_t style)
    : CParamDisplay(size, background, style), bgWhenOpen(bgWhenOpen) {
    setListener(listener);
    setTag(tag);
    if (bgWhenOpen) bgWhenOpen->remember();
}

COptionMenu::~COptionMenu() {
    if (bgWhenOpen) bgWhenOpen->forget();
}

int32_t COptionMenu::addEntry(const char* title, int32_t index) {
    Entry entry{title ? title : "", false};
    // An index equal to the entry count appends as well.
    if (index < 0 || index > getNbEntries())
        entries.push_back(std::move(entry));
    else
        entries.insert(entries.begin() + index, std::move(entry));
    setDirty();
    return getNbEntries();
}

void COptionMenu::removeAllEntry() {
    entries.clear();
    // The value is left as it was.
    current = 0;
    setDirty();
}

const char* COptionMenu::getEntry(int32_t index) const {
    if (index < 0 || index >= getNbEntries()) return nullptr;
    return entries[static_cast<std::size_t>(index)].title.c_str();
}

bool COptionMenu::isChecked(int32_t index) const {
    if (index < 0 || index >= getNbEntries()) return false;
    if (style & kMultipleCheckStyle) return entries[static_cast<std::size_t>(index)].checked;
    // Without kMultipleCheckStyle only the current entry can be ticked, and only under
    // kCheckStyle.
    return (style & kCheckStyle) && index == current;
}

bool COptionMenu::setCurrent(int32_t index) {
    if (index < 0 || index >= getNbEntries()) return false;
    current = index;
    if (style & kMultipleCheckStyle) {
        Entry& entry = entries[static_cast<std::size_t>(index)];
        entry.checked = !entry.checked;
    }
    // With one entry there is no step to divide by: the value stays.
    if (getNbEntries() > 1) value = static_cast<float>(index) / static_cast<float>(getNbEntries() - 1);
    setDirty();
    return true;
}

void COptionMenu::setValue(float newValue) {
    value = newValue;
    // Adding 0.5 rounds: 5 entries at 0.6 give 4 x 0.6 + 0.5 = 2.9, so entry 2. At -0.2 the
    // position is -0.3, so `current` stays.
    const double position = static_cast<double>(getNbEntries() - 1) * newValue + 0.5;
    if (position >= 0.0 && position < getNbEntries()) current = static_cast<int32_t>(position);
    setDirty();
}

int32_t COptionMenu::showMenu() {
    CFrame* frame = getFrame();
    if (!frame) return -1;
    OsMenuRequest request;
    for (int32_t i = 0; i < getNbEntries(); ++i) {
        OsMenuItem item;
        item.title = entries[static_cast<std::size_t>(i)].title;
        item.id = i;
        item.separator = item.title == "-";
        item.ticked = isChecked(i);
        // With 10 per column, entries 10 and 20 start new columns.
        item.columnBreak = itemsPerColumn > 0 && i > 0 && i % itemsPerColumn == 0;
        request.items.push_back(std::move(item));
    }
    // The presenter takes the owner view's device pixels.
    CPoint at = (style & kPopupStyle) ? CPoint(size.left, size.bottom) : size.getTopLeft();
    localToFrame(at);
    request.owner = frame->getPlatformView();
    // Frame units times zoom give device pixels.
    request.x = at.x * frame->getZoom();
    request.y = at.y * frame->getZoom();
    request.placement = (style & kPopupStyle) ? OsMenuPlacement::belowPoint : OsMenuPlacement::itemAtPoint;
    request.itemAtPoint = current;
    const std::optional<OsMenuPath> chosen = osRunMenu(request);
    // The menu is flat: an answer reaching into a submenu names nothing here.
    if (!chosen || chosen->size() != 1 || chosen->front() >= getNbEntries()) return -1;
    return chosen->front();
}

bool COptionMenu::popup() {
    if (!getFrame() || open) return false;
    // The menu may be released while the presenter waits (the editor closes): hold it.
    remember();
    beginEdit();
    open = true;
    invalid();
    // The -1 of a cancel makes `setCurrent` fail, so the current entry and value stay and the
    // listener hears nothing.
    const bool taken = setCurrent(showMenu());
    if (taken) valueChanged();
    open = false;
    // `open` is cleared and the control redrawn, so the normal background returns.
    invalid();
    endEdit();
    forget();
    return taken;
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
    (void)where;
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    popup();
    // The menu has already been shown and closed within this press, so no moves or release are
    // needed.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::draw(CDrawContext* context) {
    if (open && bgWhenOpen)
        context->drawBitmap(bgWhenOpen, size);
    else
        drawBack(context);
    if (const char* title = getEntry(current)) drawPlatformText(context, title, size);
    setDirty(false);
}

} // namespace VSTGUI
