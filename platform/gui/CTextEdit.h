// An editable text: a label that opens the kit's own inline field when it takes the focus.
//
// The field edits a copy of the text, as a text field does on any desktop. Taking the focus
// selects the whole text, so that typing replaces it. The caret and the selection: Left/Right
// (with Control by words), Home/End, each extending the selection with Shift; Control+A selects
// all; a click places the caret, Shift+click extends, a drag selects, a double click selects a
// word. Typing, Backspace and Delete replace or remove the selection first. Control+C, Control+X
// and Control+V (and Control+Insert, Shift+Delete, Shift+Insert) copy, cut and paste through the
// system clipboard (osClipboard.h). Return ends the edit keeping the field's text, Escape ends it
// dropping it. Keys reach the field as the frame's focus view. Losing the focus any other way (a
// click outside the field, the host, another focus view) keeps the field's text too. Taking the
// text into the control reports once through `valueChanged`, and only when it differs from the
// text before. Text is UTF-8; the caret and the selection move by whole characters.
#pragma once

#include "platform/gui/CTextLabel.h"

#include <cstddef>
#include <string>
#include <vector>

namespace VSTGUI {

class CTextEdit : public CTextLabel {
public:
    // The most bytes the field holds: a paste beyond it is cut at a whole character.
    static constexpr std::size_t kMaxFieldBytes = 4096;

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
    const std::string& getFieldText() const { return field; }
    // The caret's byte position in the field's text; the selection runs from the anchor to it.
    std::size_t getCaret() const { return caret; }
    std::size_t getSelectionStart() const { return caret < anchor ? caret : anchor; }
    std::size_t getSelectionEnd() const { return caret < anchor ? anchor : caret; }
    std::string getSelectedText() const;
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
    // Replaces the selection with the text (already clean UTF-8), within kMaxFieldBytes.
    void replaceSelection(const std::string& text);
    void eraseSelection();
    // Moves the caret; with `extend` the anchor stays, else it follows.
    void moveCaret(std::size_t position, bool extend);
    std::size_t characterStart(std::size_t position) const;
    std::size_t previousCharacter(std::size_t position) const;
    std::size_t nextCharacter(std::size_t position) const;
    std::size_t previousWord(std::size_t position) const;
    std::size_t nextWord(std::size_t position) const;
    // The caret position nearest to x, from the layout of the last drawing.
    std::size_t positionAt(double x) const;

    std::string placeholder;
    std::string field;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    bool fieldOpen = false;
    bool selecting = false; // a drag in the field is under way
    // The layout of the last drawing: the x of every caret position (byte offset, x), and how far
    // a text wider than the field is scrolled to keep the caret in view.
    std::vector<std::pair<std::size_t, double>> caretStops;
    double scroll = 0.0;
};

} // namespace VSTGUI
