#include "editor/editorText.h"

#include "editor-framework/controls/vgcTextLabel.h"
#include "instrument/files/dataFileHeader.h"
#include "platform/gui/CTextLabel.h"

#include <cstdarg>
#include <cstdio>
#include <iterator>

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
    control->setDirty();
}

const char* fileResultText(int result) {
    const bool known = result >= 1 && result <= static_cast<int>(std::size(errorString));
    return errorString[known ? result - 1 : fileUnknownError - 1];
}

} // namespace editorText
