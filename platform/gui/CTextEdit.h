// An editable text: a label that opens the kit's own inline field when it takes the focus.
//
// The field edits a copy of the text: a caret, typed characters inserted at the caret,
// Backspace and Delete, Left/Right, Home/End; Return ends the edit keeping the field's text,
// Escape ends it dropping it. Keys reach the field as the frame's focus view. Losing the focus
// any other way (a click outside the field, the host, another focus view) keeps the field's
// text too. Taking the text into the control reports once through `valueChanged`, and only when
// it differs from the text before. Text is UTF-8; the caret moves by whole characters.
#pragma once

#include "platform/gui/CTextLabel.h"

#include <cstddef>
#include <string>

namespace VSTGUI {

class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);

    // Drawn (in the font colour at half strength) while the text is empty.
    void setPlaceholderString(const char* text);
    const std::string& getPlaceholderString() const { return placeholder; }

    // A left click opens the field; a click while it is open stays in the field.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    // Makes this the frame's focus view and opens the field over the text.
    void takeFocus() override;
    // Takes the field's text into the control (reporting a change) and closes the field.
    void looseFocus() override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    bool isFieldOpen() const { return fieldOpen; }
    // The text in the field while it is open.
    const std::string& getFieldText() const { return field; }
    // The caret's byte position in the field's text.
    std::size_t getCaret() const { return caret; }
    // Sets the control's text to the field's and reports once when it differs.
    void takeFieldText();
    // Closes the field without taking its text; the frame's focus stays where it is.
    void closeField();

    void draw(CDrawContext* context) override;

private:
    // Ends the edit by giving the focus away (Return, Escape).
    void finishEdit(bool keepText);
    void insert(char32_t character);
    std::size_t previousCharacter(std::size_t position) const;
    std::size_t nextCharacter(std::size_t position) const;

    std::string placeholder;
    std::string field;
    std::size_t caret = 0;
    bool fieldOpen = false;
};

} // namespace VSTGUI
