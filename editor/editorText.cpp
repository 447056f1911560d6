/*
 * Builds, sets and filters the texts the editor shows. It covers printf-style text in a fixed
 * buffer and setting a label according to the control's dynamic type. It also looks up a file
 * result's message and rewrites a path code point by code point.
 */
#include "editor/editorText.h"

#include "editor-framework/controls/vgcTextLabel.h"
#include "instrument/files/dataFileHeader.h"
#include "platform/gui/CTextLabel.h"
#include "platform/os/utf.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace editorText {

kavoStr textf(const char* pattern, ...) {
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return kavoStr(text);
}

void setLabelText(VSTGUI::CControl* control, const char* text) {
    if (auto* label = dynamic_cast<vgcTextLabel*>(control))
        label->setText(text, 0);
    else if (auto* kitLabel = dynamic_cast<VSTGUI::CTextLabel*>(control))
        kitLabel->setText(text ? text : "");
    else
        return;
    // Reached only when one of the two label types matched; any other control returns before it is
    // marked for drawing.
    control->setDirty();
}

const char* fileResultText(int result) {
    // The table starts at code 1, so code r reads slot r - 1; zero, negative codes and codes past
    // the table fall back to the unknown-error text.
    const bool known = result >= 1 && result <= static_cast<int>(std::size(errorString));
    return errorString[known ? result - 1 : fileUnknownError - 1];
}

kavoStr shownPath(const kavoStr& path) {
    const char* const text = path.c();
    const std::size_t length = std::strlen(text);
    std::string shown;
    for (std::size_t pos = 0; pos < length;) {
        // decodeUtf8 advances pos past what it consumed, which ends the loop.
        char32_t c = utf::decodeUtf8(text, length, pos);
        // This covers the C0 range, DEL and the C1 range.
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        const bool direction = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
        if (control || direction) c = utf::kReplacement;
        char bytes[4];
        shown.append(bytes, utf::encodeUtf8(c, bytes));
    }
    return kavoStr(shown.c_str());
}

} // namespace editorText
