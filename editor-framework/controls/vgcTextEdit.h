// The editable text field of the editor, on the kit's inline field. While it edits, the frame's
// attribute kTextEditingAttribute is 1, so that the editor leaves every key to the field. The end
// of an edit reports 11.0 when the text changed and 0.0 when it did not.
#pragma once

#include "editor-framework/controls/vgcTextLabel.h"
#include "platform/gui/CTextEdit.h"

#include <cstdint>

class vgcTextEdit : public vgcTextMixin<VSTGUI::CTextEdit> {
public:
    // returnOnly: the typed text counts only when Return ends the edit; a click elsewhere or the
    // host ending it keeps the old text.
    vgcTextEdit(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, long tag,
                VSTGUI::CBitmap* background, const char* text, long style, bool returnOnly);

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    void takeFocus() override;
    void looseFocus() override;
    // Return marks the edit as confirmed; Escape ends it keeping the old text.
    int32_t onKeyDown(VstKeyCode& keyCode) override;

    void setTextByNum(int number);
    bool isReturnOnly() const { return returnOnly; }

private:
    void setEditingAttribute(int32_t editing);

    bool returnOnly;
    // Whether the field's text is taken when the edit ends.
    bool takeText = false;
};
