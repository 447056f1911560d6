// The editing of one line of text, apart from any view: the kit's inline field (CTextEdit) and the
// text fields of its dialogs edit through it, so that every field takes the same keys.
//
// The caret and the selection: Left/Right (with Control by words), Home/End, each extending the
// selection with Shift; Control+A selects all; a press places the caret, a press that extends or
// a drag selects, a double click selects a word. Typing, Backspace and Delete replace or remove
// the selection first. Control+C, Control+X and Control+V (and Control+Insert, Shift+Delete,
// Shift+Insert) copy, cut and paste through the system clipboard (osClipboard.h). Return and
// Escape are left to the owner, which ends the edit. Text is UTF-8; the caret and the selection
// move by whole characters.
#pragma once

#include "platform/gui/guiTypes.h"
#include "platform/vst24/AEffect.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace VSTGUI {

class CDrawContext;
class CFontDesc;

class KitTextField {
public:
    // The most bytes the field holds: a paste beyond it is cut at a whole character.
    static constexpr std::size_t kMaxBytes = 4096;

    // What a key did.
    enum class KeyResult { ignored, edited, confirm, cancel };

    const std::string& text() const { return field; }
    // Replaces the whole text, all of it selected (so that typing replaces it).
    void setText(const std::string& text);

    // The caret's byte position; the selection runs from the anchor to it.
    std::size_t caret() const { return caretAt; }
    std::size_t selectionStart() const { return caretAt < anchor ? caretAt : anchor; }
    std::size_t selectionEnd() const { return caretAt < anchor ? anchor : caretAt; }
    std::string selectedText() const;
    // Both byte positions are moved back to the start of the character they fall in.
    void setSelection(std::size_t anchor, std::size_t caret);
    void selectAll();

    // The selection to the clipboard (cut also removes it); nothing without a selection.
    void copy();
    void cut();
    // The clipboard's text in place of the selection; line breaks become spaces, other control
    // characters are left out and malformed bytes become U+FFFD.
    void paste();
    // Typed or inserted text in place of the selection, cleaned as a paste is.
    void insert(const std::string& text);

    // Edits by the key. With `charactersAsText` the owner gets a key's character separately as
    // text (insert), so the key itself types nothing.
    KeyResult onKey(const VstKeyCode& key, bool charactersAsText = false);

    // A press at x (in the coordinates of the last drawing): places the caret, or extends the
    // selection to it; a double click selects the word (or the run of spaces and signs) there.
    void press(double x, bool extend, bool doubleClick);
    // A drag to x selects from where the press placed the caret.
    void drag(double x);

    // Draws the text in the box: a text that fits sits as the alignment says, a wider one scrolls
    // to keep the caret in view. With `focused` the selection shows white on blue, or else the
    // caret; without, the text alone.
    void draw(CDrawContext& context, const CRect& box, CFontDesc* font, const CColor& color,
              CHoriTxtAlign align, bool focused);

private:
    // Replaces the selection with the text (already clean UTF-8), within kMaxBytes.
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

    std::string field;
    std::size_t caretAt = 0;
    std::size_t anchor = 0;
    // The layout of the last drawing: the x of every caret position (byte offset, x), and how far
    // a text wider than the box is scrolled to keep the caret in view.
    std::vector<std::pair<std::size_t, double>> caretStops;
    double scroll = 0.0;
};

} // namespace VSTGUI
