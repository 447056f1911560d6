// Engine operations whose real bodies come with the user banks and the tuning scales. Each notes
// its call and does nothing else.
#include "instrument/standIns.h"

#include "instrument/Ondrix.h"
#include "instrument/callRecord.h"
#include "instrument/files/patchList.h"

#include <string>

tStandInAnswers standInAnswers;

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

bool Ondrix::loadUser() {
    noteCall(this, callText("loadUser"));
    patchList.firstUser = patchList.numCategories;
    for (int k = 0; k < standInAnswers.userBanks && patchList.numCategories < maxPatchCategories; ++k)
        patchList.categories[patchList.numCategories++] = tPatchCategory{};
    return true;
}

bool Ondrix::initUser(int c) {
    noteCall(this, callText("initUser", c));
    return true;
}

bool Ondrix::saveUser(int c) {
    noteCall(this, callText("saveUser", c));
    return true;
}

bool Ondrix::loadPatchColor() {
    noteCall(this, callText("loadPatchColor"));
    return standInAnswers.patchColorLoaded;
}

bool Ondrix::savePatchColor() {
    noteCall(this, callText("savePatchColor"));
    return true;
}
