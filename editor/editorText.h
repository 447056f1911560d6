#pragma once

// Small text helpers the editor's pages share: menu and box texts in printf style, a label's
// text, and the text of a file operation's result code. Internal to the editor library.

#include "framework/core/kavoStr.h"

namespace VSTGUI {
class CControl;
} // namespace VSTGUI

namespace editorText {

// The pattern's text; the longest the editor writes (two names of at most 23 bytes in a short
// pattern, a float of the controller range) fits well in 256 bytes, anything longer is cut.
__attribute__((__format__(__printf__, 1, 2))) kavoStr textf(const char* pattern, ...);

// Sets the first line of a skinned label, or the text of a kit label (null is the empty text),
// and marks it for drawing; any other control is left alone.
void setLabelText(VSTGUI::CControl* control, const char* text);

// The text of a file result code other than fileOK; a code without a text of its own reads as an
// unknown error.
const char* fileResultText(int result);

// A path as a box or the log shows it. A file's name may hold any byte but "/" and 0: every byte
// that is no UTF-8, every control character (a line break that would fake a line of the message,
// an escape that a terminal showing the log would obey) and every mark that turns the direction of
// writing (which can show one name as another) becomes U+FFFD. Any other path stays as it is.
kavoStr shownPath(const kavoStr& path);

} // namespace editorText
