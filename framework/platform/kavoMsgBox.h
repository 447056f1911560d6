// Message and error boxes: a message that needs the user's answer, shown as an application-modal
// alert, and the error value class of the same family.
//
// The alert goes to the platform's alert handler (platform/os/osAlert.h): the request is logged at
// level 1 (standard error only) and the handler shows it and answers; with no handler nobody
// answers and every box returns 0 (or false). The call returns when the handler does.
#pragma once

#include "framework/core/kavoStr.h"

class kavoWnd;

// Button and style flags of kavoMsgBox and kavoCocoaNSAlert. The buttons appear in the order
// "YES" (or else "OK"), "NO", "CANCEL", each only when its flag is set; with none of them the
// alert shows the platform's one default button.
inline constexpr unsigned kavoMsgBoxOK = 0x1;
inline constexpr unsigned kavoMsgBoxCancel = 0x2;
inline constexpr unsigned kavoMsgBoxYes = 0x4;
inline constexpr unsigned kavoMsgBoxNo = 0x8;
inline constexpr unsigned kavoMsgBoxCritical = 0x800;
// Either bit, when the critical bit is clear; with none of the three the style is informational.
inline constexpr unsigned kavoMsgBoxWarning = 0x1000;
inline constexpr unsigned kavoMsgBoxWarning2 = 0x2000;
// The last button shown ("NO" or "CANCEL", the one Escape answers) is the default, which Return
// answers, in place of the first: for questions whose "YES" or "OK" replaces what was stored.
inline constexpr unsigned kavoMsgBoxDefaultLast = 0x4000;

// Shows title as the bold first line and "text\n\ndetail" below it (or the one of the two that is
// not empty). Returns the flag of the pressed button, as the flag of the i-th button shown: with
// 0xA "NO" gives 8 and "CANCEL" 2, whatever their place. With only the platform's default button
// it returns 1000 for it; any other answer gives 0. The window only leads to its view, which the
// alert is shown for.
unsigned int kavoMsgBox(const kavoWnd* wnd, const kavoStr& title, const kavoStr& text, const kavoStr& detail,
                        unsigned int flags);

// The platform alert under kavoMsgBox: message is the bold first line, informative the text below
// it; the view is not used. Returns as kavoMsgBox does. When no program could show the alert, one
// warning line says so (the request itself is logged before it is shown).
unsigned int kavoCocoaNSAlert(void* view, const kavoStr& informative, const kavoStr& message,
                              unsigned int flags);

// Error boxes: each writes the message to the log first (level 4, to the file as well: "text -
// detail", or the one that is not empty) and then shows a critical alert with a fixed set of
// buttons. The line is complete, and the log released, before the alert is shown.
// "OK"; 1 for "OK".
unsigned int kavoErrorBox(const kavoStr& text, const kavoStr& detail, const kavoStr& title = kavoEmptyStr(),
                          const kavoWnd* wnd = nullptr);
// "OK" and "CANCEL"; true only for "OK".
bool kavoErrorBoxOC(const kavoStr& text, const kavoStr& detail, const kavoStr& title = kavoEmptyStr(),
                    const kavoWnd* wnd = nullptr);
// "OK" and "CANCEL" with "CANCEL" the default: a question whose "OK" replaces what was stored.
// True only for "OK".
bool kavoErrorBoxOCReplace(const kavoStr& text, const kavoStr& detail, const kavoStr& title = kavoEmptyStr(),
                           const kavoWnd* wnd = nullptr);
// "YES" and "NO"; true only for "YES".
bool kavoErrorBoxYN(const kavoStr& text, const kavoStr& detail, const kavoStr& title = kavoEmptyStr(),
                    const kavoWnd* wnd = nullptr);
// "YES", "NO" and "CANCEL"; the pressed button's flag. Logs "text - detail" even when one is empty.
unsigned int kavoErrorBoxYNC(const kavoStr& text, const kavoStr& detail,
                             const kavoStr& title = kavoEmptyStr(), const kavoWnd* wnd = nullptr);
// Flags 0x870: the bits 0x10, 0x20 and 0x40 add no button, so the alert shows the platform's
// default button and returns 1000 for it.
unsigned int kavoErrorBoxARI(const kavoStr& text, const kavoStr& detail,
                             const kavoStr& title = kavoEmptyStr(), const kavoWnd* wnd = nullptr);

// An error value of three codes, all 0 when built.
class kavoError {
public:
    kavoError() = default;
    kavoError(const kavoError& other) = default;
    virtual ~kavoError() = default;

    // A new string, which the caller deletes: "Unknown error", whatever the codes.
    virtual kavoStr* toString() const;
    // Sets the first code.
    virtual kavoError& operator=(int code);
    // Copies the three codes.
    virtual kavoError& operator=(const kavoError& other);
    // Compares the first code.
    virtual bool operator==(int code) const;
    // True when all three codes are equal.
    virtual bool operator==(const kavoError& other) const;
    virtual bool operator!=(const kavoError& other) const;
    virtual void reset();

protected:
    int codes[3] = {0, 0, 0};
};
