// Alerts: a message that waits for the user's answer.
//
// This machine has no alert window of its own: whatever can show one (a window-system layer, a
// test) registers itself as the one handler, which shows the request and answers it. With none
// registered every request gets kOsAlertNoAnswer at once, and a message with at most one button
// (an error box: nothing to choose) is kept, the last 8, until osShowHeldAlerts shows them: the
// window-system layer registers itself only when the first editor window opens, after the
// errors of the first start. A request never blocks the caller beyond what the handler does.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

enum class OsAlertStyle { critical, warning, informational };

struct OsAlertRequest {
    OsAlertStyle style = OsAlertStyle::informational;
    std::string message;              // UTF-8: the bold first line (the title)
    std::string informative;          // UTF-8: the text below it
    std::vector<std::string> buttons; // in the order shown; empty: the platform's one default button
    // The button Return answers (0-based): the first, unless the first does harm a slip of the
    // finger must not do (replacing a file), when it is the last, the one Escape answers too.
    std::size_t defaultButton = 0;
};

// The answer for the i-th button (0-based) is kOsAlertFirstButton + i; the default button shown
// for an empty list is the first button.
inline constexpr int kOsAlertFirstButton = 1000;
// Nobody answered (no handler registered).
inline constexpr int kOsAlertNoAnswer = 0;

using OsAlertHandler = std::function<int(const OsAlertRequest&)>;

// Registers the handler (an empty one removes it) and returns the one registered before.
OsAlertHandler osSetAlertHandler(OsAlertHandler handler);
bool osHasAlertHandler();

// Hands the request to the handler and returns its answer, or kOsAlertNoAnswer without one. No
// lock of this layer is held while the handler runs.
int osRunAlert(const OsAlertRequest& request);

// Hands the kept messages to the handler, oldest first, once each; nothing without a handler.
void osShowHeldAlerts();
