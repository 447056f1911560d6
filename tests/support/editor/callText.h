#pragma once

// One call as text, for the records of the editor's tests: the name and the arguments in
// parentheses, separated by ", ". Whole numbers as they are, floating-point numbers with nine
// significant digits (so that two floats compare equal exactly when their texts do), texts in
// double quotes, a control as "@" and its tag.
//
//     callText("automationMenu", 5387, 165, 60)   // "automationMenu(5387, 165, 60)"
//     callText("setParam", 6, 0.5f)               // "setParam(6, 0.5)"
//     callText("seqNoteMenu", label, 184, 1)      // "seqNoteMenu(@178, 184, 1)"

#include "platform/gui/CControl.h"

#include <cstdio>
#include <string>
#include <type_traits>

namespace callTextDetail {

inline std::string arg(const char* text) {
    return text ? "\"" + std::string(text) + "\"" : "null";
}
inline std::string arg(const std::string& text) {
    return "\"" + text + "\"";
}
inline std::string arg(const VSTGUI::CControl* control) {
    return control ? "@" + std::to_string(control->getTag()) : "null";
}
inline std::string arg(bool value) {
    return value ? "true" : "false";
}
template <class Number>
requires std::is_arithmetic_v<Number> std::string arg(Number value) {
    if constexpr (std::is_floating_point_v<Number>) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        return text;
    } else {
        return std::to_string(value);
    }
}

} // namespace callTextDetail

template <class... Args> std::string callText(const char* name, const Args&... args) {
    std::string text = std::string(name) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + callTextDetail::arg(args), first = false), ...);
    return text + ")";
}
