/*
 * Shows alerts through osRunAlert and maps the pressed button back to its kavoMsgBox flag.
 * kavoMsgBox joins text and detail into one informative text and hands it to kavoCocoaNSAlert,
 * which builds the buttons from the flags, logs the alert, runs it and translates the answer. The
 * error-box helpers log the text at an error or question level, then call kavoMsgBox with fixed
 * flags, and reduce a two-way answer to a bool. kavoError holds three codes, but assigning or
 * comparing an int touches only the first.
 */
#include "framework/platform/kavoMsgBox.h"

#include "framework/core/kavoLog.h"
#include "framework/platform/kavoWnd.h"
#include "platform/os/osAlert.h"

#include <string>
#include <vector>

namespace {

struct Button {
    unsigned flag;
    const char* title;
};

// The buttons of the flags, in the order they are shown.
std::vector<Button> buttonsOf(unsigned flags) {
    std::vector<Button> buttons;
    // At most one of YES and OK appears, YES winning; the order is YES or OK, then NO, then
    // CANCEL.
    if (flags & kavoMsgBoxYes)
        buttons.push_back({kavoMsgBoxYes, "YES"});
    else if (flags & kavoMsgBoxOK)
        buttons.push_back({kavoMsgBoxOK, "OK"});
    if (flags & kavoMsgBoxNo) buttons.push_back({kavoMsgBoxNo, "NO"});
    if (flags & kavoMsgBoxCancel) buttons.push_back({kavoMsgBoxCancel, "CANCEL"});
    return buttons;
}

OsAlertStyle styleOf(unsigned flags) {
    // Critical wins over both warning bits; with none of them the alert is informational.
    if (flags & kavoMsgBoxCritical) return OsAlertStyle::critical;
    if (flags & (kavoMsgBoxWarning | kavoMsgBoxWarning2)) return OsAlertStyle::warning;
    return OsAlertStyle::informational;
}

const char* styleName(OsAlertStyle style) {
    switch (style) {
    case OsAlertStyle::critical:
        return "critical";
    case OsAlertStyle::warning:
        return "warning";
    case OsAlertStyle::informational:
        break;
    }
    return "informational";
}

// The log's levels of a box: an error that is only shown, and a question the user answers, which
// is no error of its own (a plain line).
constexpr int kErrorLevel = 4;
constexpr int kQuestionLevel = 2;

// "a - b" of both, or the one that is not empty.
void logBox(int level, const kavoStr& text, const kavoStr& detail, bool bothAlways) {
    // With bothAlways, "text - detail" is logged even when one part is empty; otherwise only the
    // non-empty part, so "Save failed" with no detail logs just "Save failed".
    if (bothAlways || (!text.isEmpty() && !detail.isEmpty()))
        __log(level, true, "%s - %s", text.c(), detail.c());
    else
        __log(level, true, "%s", text.isEmpty() ? detail.c() : text.c());
}

unsigned errorBox(const kavoStr& text, const kavoStr& detail, const kavoStr& title, const kavoWnd* wnd,
                  unsigned flags, bool logBothAlways = false) {
    // A box with more than one answer asks.
    const bool question = (flags & (kavoMsgBoxCancel | kavoMsgBoxNo)) != 0;
    // The line is logged before the box opens, and with CANCEL or NO in the flags it goes at the
    // question level.
    logBox(question ? kQuestionLevel : kErrorLevel, text, detail, logBothAlways);
    return kavoMsgBox(wnd, title, text, detail, flags);
}

} // namespace

unsigned int kavoMsgBox(const kavoWnd* wnd, const kavoStr& title, const kavoStr& text, const kavoStr& detail,
                        unsigned int flags) {
    kavoStr informative;
    // Text "A" and detail "B" become "A\n\nB"; when only one part is present it is used as it
    // stands.
    if (!text.isEmpty() && !detail.isEmpty())
        informative.format("%s\n\n%s", text.c(), detail.c());
    else
        informative = text.isEmpty() ? detail : text;
    return kavoCocoaNSAlert(wnd ? wnd->getHandle() : nullptr, informative, title, flags);
}

unsigned int kavoCocoaNSAlert(void*, const kavoStr& informative, const kavoStr& message, unsigned int flags) {
    const std::vector<Button> buttons = buttonsOf(flags);
    OsAlertRequest request;
    request.style = styleOf(flags);
    request.message = message.c();
    request.informative = informative.c();
    std::string titles;
    for (const Button& button : buttons) {
        request.buttons.emplace_back(button.title);
        // The titles are joined with spaces for the log only, such as "YES NO CANCEL".
        titles += titles.empty() ? "" : " ";
        titles += button.title;
    }
    // With OK and CANCEL, DefaultLast makes index 1, CANCEL, the default.
    if ((flags & kavoMsgBoxDefaultLast) && !buttons.empty()) request.defaultButton = buttons.size() - 1;
    __log(1, false, "Alert (%s) %s: %s [%s]", styleName(request.style), request.message.c_str(),
          request.informative.c_str(), buttons.empty() ? "default button" : titles.c_str());

    // The index is counted from the first button, so 0 is the first button shown.
    const int index = osRunAlert(request) - kOsAlertFirstButton;
    // With no buttons of its own the alert shows the platform's default button, and pressing it
    // returns kOsAlertFirstButton itself; anything else returns 0.
    if (buttons.empty()) return index == 0 ? unsigned(kOsAlertFirstButton) : 0;
    // Any index outside the buttons, including a failed run, returns 0.
    return index >= 0 && index < int(buttons.size()) ? buttons[std::size_t(index)].flag : 0;
}

unsigned int kavoErrorBox(const kavoStr& text, const kavoStr& detail, const kavoStr& title,
                          const kavoWnd* wnd) {
    return errorBox(text, detail, title, wnd, kavoMsgBoxCritical | kavoMsgBoxOK);
}

bool kavoErrorBoxOC(const kavoStr& text, const kavoStr& detail, const kavoStr& title, const kavoWnd* wnd) {
    // True only for OK; CANCEL or a failed alert give false.
    return errorBox(text, detail, title, wnd, kavoMsgBoxCritical | kavoMsgBoxOK | kavoMsgBoxCancel) ==
           kavoMsgBoxOK;
}

bool kavoErrorBoxOCReplace(const kavoStr& text, const kavoStr& detail, const kavoStr& title,
                           const kavoWnd* wnd) {
    // Like kavoErrorBoxOC, but CANCEL is the default button.
    return errorBox(text, detail, title, wnd,
                    kavoMsgBoxCritical | kavoMsgBoxOK | kavoMsgBoxCancel | kavoMsgBoxDefaultLast) ==
           kavoMsgBoxOK;
}

bool kavoErrorBoxYN(const kavoStr& text, const kavoStr& detail, const kavoStr& title, const kavoWnd* wnd) {
    return errorBox(text, detail, title, wnd, kavoMsgBoxCritical | kavoMsgBoxYes | kavoMsgBoxNo) ==
           kavoMsgBoxYes;
}

unsigned int kavoErrorBoxYNC(const kavoStr& text, const kavoStr& detail, const kavoStr& title,
                             const kavoWnd* wnd) {
    // Logs text and detail together even when one is empty, and returns the flag of the button
    // pressed.
    return errorBox(text, detail, title, wnd,
                    kavoMsgBoxCritical | kavoMsgBoxYes | kavoMsgBoxNo | kavoMsgBoxCancel, true);
}

unsigned int kavoErrorBoxARI(const kavoStr& text, const kavoStr& detail, const kavoStr& title,
                             const kavoWnd* wnd) {
    // Bits of buttons that the alert does not offer: none of them adds a button.
    constexpr unsigned kAbortRetryIgnore = 0x70;
    // No button bit remains, so the box shows only the platform's default button and returns
    // kOsAlertFirstButton or 0.
    return errorBox(text, detail, title, wnd, kavoMsgBoxCritical | kAbortRetryIgnore);
}

kavoStr* kavoError::toString() const {
    // Allocates a new string on every call.
    return new kavoStr("Unknown error");
}

kavoError& kavoError::operator=(int code) {
    // Only the first code is replaced; the other two keep their values.
    codes[0] = code;
    return *this;
}

kavoError& kavoError::operator=(const kavoError& other) {
    codes[0] = other.codes[0];
    codes[1] = other.codes[1];
    codes[2] = other.codes[2];
    return *this;
}

bool kavoError::operator==(int code) const {
    // Compares only the first code, while comparing two kavoError values checks all three.
    return codes[0] == code;
}

bool kavoError::operator==(const kavoError& other) const {
    return codes[0] == other.codes[0] && codes[1] == other.codes[1] && codes[2] == other.codes[2];
}

bool kavoError::operator!=(const kavoError& other) const {
    return !(*this == other);
}

void kavoError::reset() {
    codes[0] = codes[1] = codes[2] = 0;
}
