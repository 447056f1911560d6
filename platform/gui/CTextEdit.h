// An editable text: a label that opens the kit's own inline field when it takes the focus.
//
// The field edits a copy of the text, as a text field does on any desktop. Taking the focus
// selects the whole text, so that typing replaces it. The keys and the mouse edit as in every
// field of the kit (kitTextField.h): a click places the caret, Shift+click extends, a drag
// selects, a double click selects a word. Return ends the edit keeping the field's text, Escape
// ends it dropping it. Keys reach the field as the frame's focus view. Losing the focus any other way (a
// click outside the field, the host, another focus view) keeps the field's text too. Taking the
// text into the control reports once through `valueChanged`, and only when it differs from the
// text before. Text is UTF-8; the caret and the selection move by whole characters.
#pragma once

#include "platform/gui/CTextLabel.h"
#include "platform/gui/kitTextField.h"

#include <cstddef>
#include <string>

namespace VSTGUI {

class CTextEdit : public CTextLabel {
public:
    // The most bytes the field holds: a paste beyond it is cut at a whole character.
    static constexpr std::size_t kMaxFieldBytes = KitTextField::kMaxBytes;

    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const char* text = nullptr,
              CBitmap* background = nullptr, int32_t style = 0);

    // Drawn (in the font colour at half strength) while the text is empty.
    void setPlaceholderString(const char* text);
    const std::string& getPlaceholderString() const { return placeholder; }

    // A left click opens the field; a click while it is open places the caret (a drag selects).
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    // Makes this the frame's focus view and opens the field over the text, all of it selected.
    void takeFocus() override;
    // Takes the field's text into the control (reporting a change) and closes the field.
    void looseFocus() override;
    int32_t onKeyDown(VstKeyCode& keyCode) override;
    int32_t onKeyUp(VstKeyCode& keyCode) override;

    bool isFieldOpen() const { return fieldOpen; }
    // The text in the field while it is open.
    const std::string& getFieldText() const { return edit.text(); }
    // The caret's byte position in the field's text; the selection runs from the anchor to it.
    std::size_t getCaret() const { return edit.caret(); }
    std::size_t getSelectionStart() const { return edit.selectionStart(); }
    std::size_t getSelectionEnd() const { return edit.selectionEnd(); }
    std::string getSelectedText() const { return edit.selectedText(); }
    // Both byte positions are moved back to the start of the character they fall in.
    void setSelection(std::size_t anchor, std::size_t caret);
    void selectAll();
    // The selection to the clipboard (cut also removes it); nothing without a selection.
    void copy();
    void cut();
    // The clipboard's text in place of the selection; line breaks become spaces, other control
    // characters are left out and malformed bytes become U+FFFD.
    void paste();
    // Sets the control's text to the field's and reports once when it differs.
    void takeFieldText();
    // Closes the field without taking its text; the frame's focus stays where it is.
    void closeField();

    void draw(CDrawContext* context) override;

private:
    // Ends the edit by giving the focus away (Return, Escape).
    void finishEdit(bool keepText);

    std::string placeholder;
    KitTextField edit;
    bool fieldOpen = false;
    bool selecting = false; // a drag in the field is under way
};

} // namespace VSTGUI
