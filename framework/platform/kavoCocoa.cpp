/*
 * Connects the framework's folder, screen, view, keyboard, log and clipboard calls to the
 * platform's os functions, with no state kept between calls. Folder lookups fill a std::string
 * from the platform and copy it into the caller's kavoStr only on success. The screen lookup
 * scores each screen by how much its frame overlaps the window's frame. View calls convert between
 * left/top/right/bottom whole pixels and the platform's origin-plus-size OsRect. Modifier flags
 * are translated bit by bit, and the clipboard is scanned for the first UTF-8 text flavor.
 */
#include "framework/platform/kavoCocoa.h"

#include "platform/os/osClipboard.h"
#include "platform/os/osFolders.h"
#include "platform/os/osKeyModifiers.h"
#include "platform/os/osScreens.h"
#include "platform/os/osSystemLog.h"
#include "platform/os/osView.h"

#include <algorithm>
#include <climits>
#include <string>

// kavoCocoaGetPath hands its folder number straight to osStandardFolder without mapping, so the
// build fails here rather than asking the platform for the wrong folder.
static_assert(kavoCocoaFolderCaches == kOsFolderCaches &&
                  kavoCocoaFolderAppSupport == kOsFolderApplicationSupport,
              "the framework passes the platform's own folder numbers");

namespace {

// Copies only when the folder was found and out is given, so a failed lookup leaves out untouched;
// a null out still reports whether the folder exists.
bool setPath(bool found, const std::string& path, kavoStr* out) {
    if (found && out) out->c(path.c_str());
    return found;
}

// The overlap in each axis is the smaller right edge minus the larger left edge: a at x 0 width
// 100 and b at x 50 width 100 give min(100,150) - max(0,50) = 50. Disjoint or merely touching
// rectangles give a non-positive side and score 0.
double overlapArea(const OsRect& a, const OsRect& b) {
    const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return width > 0.0 && height > 0.0 ? width * height : 0.0;
}

// Subtracts in double so that right - left cannot overflow int; left 10, right 30 becomes x 10,
// width 20.
OsRect toOsRect(const kavoCocoaRect& r) {
    return {double(r.left), double(r.top), double(r.right) - double(r.left),
            double(r.bottom) - double(r.top)};
}

} // namespace

bool kavoCocoaGetPath(kavoStr* out, int folder, int) {
    std::string path;
    return setPath(osStandardFolder(folder, &path), path, out);
}

bool kavoCocoaGetPathUserAppSupport(kavoStr* out) {
    return kavoCocoaGetPath(out, kavoCocoaFolderAppSupport, 0);
}

bool kavoCocoaGetPathUserCache(kavoStr* out) {
    return kavoCocoaGetPath(out, kavoCocoaFolderCaches, 0);
}

bool kavoCocoaGetPathTemp(kavoStr* out) {
    std::string path;
    return setPath(osTemporaryFolder(&path), path, out);
}

bool kavoCocoaGetPathHome(kavoStr* out) {
    std::string path;
    return setPath(osHomeFolder(&path), path, out);
}

kavoStr kavoCocoaGetPathAppData(const kavoStr& productFolder,
                                const std::vector<std::string>& factoryExtensions,
                                std::vector<std::string>* searched, bool* found) {
    OsApplicationData data = osFindApplicationData(productFolder.c(), factoryExtensions, osLibraryPath());
    if (searched) *searched = std::move(data.searched);
    if (found) *found = data.found;
    return kavoStr(data.root.c_str());
}

void* kavoCocoaGetNSScreenOfWindow(void* window) {
    // A null window gets a zero-size frame at the origin, which overlaps no screen with positive
    // area, so the result is null.
    const OsRect frame = window ? static_cast<OsView*>(window)->frameInScreen() : OsRect{};
    OsScreen* best = nullptr;
    double bestArea = 0.0;
    for (int i = 0; i < osScreenCount(); ++i) {
        OsScreen* screen = osScreenAt(i);
        const double area = overlapArea(frame, screen->frame);
        // The strict comparison keeps the earlier screen on a tie and never picks a screen with
        // zero overlap.
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    return best;
}

unsigned kavoCocoaGetDisplayID(void* screen, void* window) {
    // An explicit screen wins; the window is consulted only when screen is null.
    if (!screen) screen = kavoCocoaGetNSScreenOfWindow(window);
    return screen ? static_cast<OsScreen*>(screen)->displayNumber : 0;
}

void kavoCocoaGetSizeNSView(void* view, kavoCocoaRect* r) {
    if (!r) return;
    if (!view) {
        *r = {};
        return;
    }
    const OsRect frame = static_cast<OsView*>(view)->frame();
    // int() truncates toward zero, and right is built from the truncated left: x 10.7 with width
    // 5.5 gives left 10 and right int(15.5) = 15.
    r->left = int(frame.x);
    r->top = int(frame.y);
    r->right = int(r->left + frame.width);
    r->bottom = int(r->top + frame.height);
}

void kavoCocoaSetSizeNSView(void* view, const kavoCocoaRect& r) {
    if (!view) return;
    auto* target = static_cast<OsView*>(view);
    // A view that resizes itself would answer the change by moving its subviews.
    const bool autoresizes = target->autoresizes();
    target->setAutoresizes(false);
    target->setFrame(toOsRect(r));
    // Restoring the saved setting leaves the view resizing itself afterwards exactly as it did
    // before the call.
    target->setAutoresizes(autoresizes);
}

void kavoCocoaInvalidNSViewRect(void* view, const kavoCocoaRect& r) {
    if (view) static_cast<OsView*>(view)->invalidate(toOsRect(r));
}

unsigned kavoCocoaGetKeyModifiers() {
    // Each platform modifier is mapped onto the framework's own bit; platform bits without a
    // counterpart are dropped.
    const unsigned flags = osKeyModifierFlags();
    unsigned bits = 0;
    if (flags & kOsModifierShift) bits |= kavoKeyModShift;
    if (flags & kOsModifierCommand) bits |= kavoKeyModCommand;
    if (flags & kOsModifierOption) bits |= kavoKeyModOption;
    if (flags & kOsModifierControl) bits |= kavoKeyModControl;
    if (flags & kOsModifierCapsLock) bits |= kavoKeyModCapsLock;
    return bits;
}

void kavoCocoaNSLog(const char* text) {
    osSystemLog(text);
}

bool kavoClipboardGetStr(kavoStr* out) {
    std::vector<OsClipboardItem> items;
    // When the clipboard cannot be read, out is left untouched.
    if (!osClipboardRead(&items)) return false;
    for (const auto& item : items) {
        for (const auto& flavor : item.flavors) {
            if (flavor.type != kOsClipboardTypeUtf8Text) continue;
            // The length is clamped to INT_MAX because kavoStr::c takes an int. The first UTF-8
            // flavor of any item ends the search, even when it is empty.
            if (out) out->c(flavor.data.data(), int(std::min<std::size_t>(flavor.data.size(), INT_MAX)));
            return true;
        }
    }
    return false;
}
