// Engine operations whose real bodies come with the tuning scales. Each notes its call and does
// nothing else.
#include "instrument/Ondrix.h"
#include "instrument/callRecord.h"

#include <string>

namespace {

template <typename... Args> std::string callText(const char* name, Args... args) {
    std::string text = name;
    text += '(';
    [[maybe_unused]] const char* separator = "";
    ((text += separator, text += std::to_string(args), separator = ","), ...);
    text += ')';
    return text;
}

} // namespace

void Ondrix::setTuningScale(int n) {
    noteCall(this, callText("setTuningScale", n));
}
