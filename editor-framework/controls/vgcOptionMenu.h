// The editor's pop-up menus: the option menu, whose value selects an entry, and the drop-down
// list, the same menu in the look of the editor's text controls. The menu itself is the kit's
// (a flat list shown through the platform's menu seam); a choice reports the entry's index over
// (entry count - 1), and a menu of one entry keeps its value and reports it.
#pragma once

#include "editor-framework/controls/vgcTextLabel.h"
#include "platform/gui/COptionMenu.h"

class vgcOptionMenu : public vgcTextMixin<VSTGUI::COptionMenu> {
public:
    // backgroundWhileOpen: drawn instead of the background while the menu is shown (may be null).
    vgcOptionMenu(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                  VSTGUI::CBitmap* background, VSTGUI::CBitmap* backgroundWhileOpen, long style);

    void draw(VSTGUI::CDrawContext* context) override;
    void drawBack(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    // The entry at trunc((count - 1) x value + 0.5) becomes current and the value is kept; a value
    // that names no entry is ignored, value and all.
    void setValue(float value) override;
};

class vgcDropdownList : public vgcOptionMenu {
public:
    vgcDropdownList(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                    VSTGUI::CBitmap* background, VSTGUI::CBitmap* backgroundWhileOpen, long style);
};
