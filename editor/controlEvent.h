// What a control's report to the editor means. A control folds the action into its value for the
// length of the report: a right click as -1 - value, a double click as value + 5, a wheel turn as
// 7.5 + distance x increment, a drop as value + 9, a changed text as 11.0; the colour areas hold
// 3.0, so their click reports exactly 3.0 and a drop on one 12.0. Every step of the editor's
// dispatch reads the value through this one decoder, so that no code is ever taken for a
// parameter value.
#pragma once

enum class tControlAction {
    value,       // a plain change: the control's new value
    rightClick,  // the control's own value
    areaClick,   // a click on a colour area
    doubleClick, // the control's own value
    wheel,       // the wheel's distance times its increment
    textCommit,  // a text field's edit ended with a changed text
    drop,        // the control's own value
};

struct tControlEvent {
    tControlAction action;
    // What the action carries: see tControlAction; 3.0 and 11.0 for the area click and the text.
    float value;
};

inline constexpr float kAreaClick = 3.0f;
inline constexpr float kDoubleClickCode = 5.0f;
inline constexpr float kWheelCodeLowest = 7.0f;
inline constexpr float kWheelCode = 7.5f;
inline constexpr float kDropCode = 9.0f;
inline constexpr float kTextCommit = 11.0f;

// By exact ranges: below 0 a right click; exactly 3.0 an area click; [5, 7) a double click;
// [7, 9) a wheel turn; exactly 11.0 a text commit; any other value of 9 or more a drop; anything
// else (NaN too) the control's value.
constexpr tControlEvent decodeControlValue(float reported) {
    if (reported < 0.0f) return {tControlAction::rightClick, -1.0f - reported};
    if (reported == kAreaClick) return {tControlAction::areaClick, kAreaClick};
    if (reported == kTextCommit) return {tControlAction::textCommit, kTextCommit};
    if (reported >= kDropCode) return {tControlAction::drop, reported - kDropCode};
    if (reported >= kWheelCodeLowest) return {tControlAction::wheel, reported - kWheelCode};
    if (reported >= kDoubleClickCode) return {tControlAction::doubleClick, reported - kDoubleClickCode};
    return {tControlAction::value, reported};
}
