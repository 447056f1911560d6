/*
 * Keeps the process-wide screen list in a function-local static that is created on first use with
 * one default screen. Every function here reads or replaces that one vector. A replacement
 * destroys the old OsScreen objects, which are the ones that pointers from osScreenAt refer to.
 */
#include "platform/os/osScreens.h"

namespace {

std::vector<OsScreen> defaultScreens() {
    OsScreen screen;
    screen.frame = {0.0, 0.0, 1920.0, 1080.0};
    screen.displayNumber = 1;
    screen.pixelWidth = 1920;
    screen.pixelHeight = 1080;
    screen.modes = {{1920, 1080, true, true}};
    return {screen};
}

std::vector<OsScreen>& screens() {
    // Initialised once, on the first call of any function here.
    static std::vector<OsScreen> registry = defaultScreens();
    return registry;
}

} // namespace

int osScreenCount() {
    return int(screens().size());
}

OsScreen* osScreenAt(int index) {
    auto& registry = screens();
    // A negative or too-large index gives null, as does any index when the list is empty.
    return index >= 0 && std::size_t(index) < registry.size() ? &registry[std::size_t(index)] : nullptr;
}

void osSetScreens(std::vector<OsScreen> replacement) {
    screens() = std::move(replacement);
}

void osResetScreens() {
    screens() = defaultScreens();
}

void osSetSingleScreen(int pixelWidth, int pixelHeight) {
    OsScreen screen;
    screen.displayNumber = 1;
    screen.pixelWidth = pixelWidth;
    screen.pixelHeight = pixelHeight;
    // The frame uses the same numbers as the pixel size, with its origin at 0,0.
    screen.frame = {0.0, 0.0, static_cast<double>(pixelWidth), static_cast<double>(pixelHeight)};
    screen.modes = {{pixelWidth, pixelHeight, true, true}};
    osSetScreens({screen});
}
