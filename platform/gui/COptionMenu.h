// A pop-up menu whose value selects one of its entries.
//
// The entries form one flat list (no submenus); `setNbItemsPerColumn` breaks it into columns.
// The value is the current index divided by (entry count - 1). A left click runs `popup`, which
// shows the entries through the platform's menu presenter (platform/os/osMenu.h) and waits for
// the choice. An entry titled "-" is a separator line; it keeps its index but cannot be chosen.
#pragma once

#include "platform/gui/CTextLabel.h"

#include <string>
#include <vector>

namespace VSTGUI {

// kCheckStyle ticks the current entry; kMultipleCheckStyle gives every entry its own tick,
// toggled when the entry is chosen.
inline constexpr int32_t kMultipleCheckStyle = 1 << 15;

class COptionMenu : public CParamDisplay {
public:
    // bgWhenOpen: drawn instead of the background while the menu is shown (may be null).
    // Without kPopupStyle the menu opens with the current entry over the control's top left;
    // with it, below the control.
    COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* bgWhenOpen = nullptr, int32_t style = 0);

    // Adds the entry at `index` (at the end when -1 or out of range); the entry count after.
    int32_t addEntry(const char* title, int32_t index = -1);
    void removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(entries.size()); }
    // The entry's title, or null outside the list.
    const char* getEntry(int32_t index) const;
    // Entries per column; 0 (the start) keeps one column.
    void setNbItemsPerColumn(int32_t count) { itemsPerColumn = count; }
    int32_t getNbItemsPerColumn() const { return itemsPerColumn; }

    int32_t getCurrentIndex() const { return current; }
    // Makes the entry current (toggling its tick under kMultipleCheckStyle) and sets the value to
    // match; false outside the list.
    bool setCurrent(int32_t index);
    bool isChecked(int32_t index) const;
    // The entry at value x (count - 1), rounded, becomes current; a value outside the list only
    // is stored.
    void setValue(float value) override;

    // Shows the menu and waits. When an entry is chosen it becomes current, the value follows
    // (a menu of one entry keeps its value) and the listener hears once. False without a frame
    // and when cancelled.
    virtual bool popup();
    bool isOpen() const { return open; }
    // Only shows the menu through the presenter and waits: the chosen entry's index, or -1
    // (cancelled, no frame, or an answer that names no entry here). For controls that build
    // their own `popup`.
    int32_t showMenu();

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // The background (the open one while shown), then the current entry's title.
    void draw(CDrawContext* context) override;

protected:
    ~COptionMenu() override;

    CBitmap* bgWhenOpen;
    bool open = false;

private:
    struct Entry {
        std::string title;
        bool checked = false;
    };
    std::vector<Entry> entries;
    int32_t current = 0;
    int32_t itemsPerColumn = 0;
};

} // namespace VSTGUI
