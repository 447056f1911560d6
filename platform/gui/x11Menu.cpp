/*
 * Shows a pop-up menu on X11 and waits for a choice. x11ShowMenu borrows the owner frame's
 * connection and zoom, or opens a connection of its own, and runs one MenuSession. The session
 * keeps one window per open level (the top menu and each open submenu), grabs the pointer and
 * keyboard, and loops over events until an item is chosen or the menu is cancelled. Layout and
 * placement come from menuLayout, and events for windows that are not the menu's go to the editor
 * frames. The result is the path of item indices from the top level, empty on cancel.
 */
#include "platform/gui/x11Menu.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/menuLayout.h"
#include "platform/gui/x11Internal.h"
#include "platform/gui/x11PlatformFrame.h"
#include "platform/os/osView.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VSTGUI {
namespace {

// Another client may hold the pointer for a moment (a host's own menu closing): grabs are tried
// this long before the menu gives up.
constexpr auto kGrabPatience = std::chrono::milliseconds(500);
// How often the loop looks at the other editor windows while the menu waits for input.
constexpr int kPollMs = 30;

// Separators and disabled items can neither be highlighted nor chosen.
bool choosable(const OsMenuItem& item) {
    return !item.separator && !item.disabled;
}

// Only a choosable item with a non-empty submenu opens it, so a disabled item's submenu stays
// closed.
bool opensSubmenu(const OsMenuItem& item) {
    return choosable(item) && !item.submenu.empty();
}

// Turns non-finite request coordinates into 0, so NaN cannot spread into placement.
double finiteOr0(double value) {
    return std::isfinite(value) ? value : 0.0;
}

// From units to device pixels: (2, 20, 100, 40) at zoom 1.5 is (3, 30, 150, 60).
CRect scaled(const CRect& rect, double zoom) {
    return {rect.left * zoom, rect.top * zoom, rect.right * zoom, rect.bottom * zoom};
}

// The desktop's work area (the screen less the panels and docks the window manager keeps clear)
// of the current desktop, as the window manager publishes it; nothing without one.
std::optional<CRect> desktopWorkArea(Display* display, int screenNumber) {
    const Window root = RootWindow(display, screenNumber);
    // Reads up to count 32-bit CARDINALs from a root property; Xlib hands format-32 data back as
    // longs. The result is empty when the atom does not exist (only_if_exists True), the read
    // fails, or the type or format differ.
    const auto cardinals = [&](const char* name, long count) {
        std::vector<long> values;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom property = XInternAtom(display, name, True);
        if (property != None &&
            XGetWindowProperty(display, root, property, 0, count, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success &&
            data && type == XA_CARDINAL && format == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + items);
        }
        if (data) XFree(data);
        return values;
    };
    const std::vector<long> current = cardinals("_NET_CURRENT_DESKTOP", 1);
    // A desktop number that is missing or outside 0 to 1023 falls back to desktop 0, which also
    // bounds the read below.
    const long desktop = current.empty() || current[0] < 0 || current[0] > 1023 ? 0 : current[0];
    // The property holds x, y, width and height per desktop; only the values up to the current
    // desktop's are read. Desktop 2 reads 12 values and uses those from index 8.
    const std::vector<long> areas = cardinals("_NET_WORKAREA", 4 * (desktop + 1));
    // A window manager that lists one area for all desktops: that one.
    std::size_t at = static_cast<std::size_t>(4 * desktop);
    // With too few values for this desktop, the first four are used.
    if (areas.size() < at + 4) at = 0;
    // An area with no width or height counts as none. Values 0, 30, 1920, 1050 give the rectangle
    // (0, 30, 1920, 1080).
    if (areas.size() < at + 4 || areas[at + 2] <= 0 || areas[at + 3] <= 0) return std::nullopt;
    return CRect(double(areas[at]), double(areas[at + 1]), double(areas[at] + areas[at + 2]),
                 double(areas[at + 1] + areas[at + 3]));
}

// One open menu window: the top level or a submenu.
struct Level {
    // Points into the request's items or into one of their submenus, and is read while run lasts.
    const std::vector<OsMenuItem>* items = nullptr;
    MenuLayout layout; // units
    CRect screen;      // the window on the screen, device pixels
    Window window = 0;
    // Only a choosable item is ever set here.
    int hot = -1;        // the highlighted item, -1 none
    // -1 on the top level; choose builds the result path from these.
    int parentItem = -1; // the item of the level before that opened this one
};

// One menu, shown until an item is chosen or the menu is cancelled. levels is a stack: index 0 is
// the top menu and each later level is the submenu of an item of the level before. Hit tests,
// drawing and keys all work on this stack.
class MenuSession {
public:
    MenuSession(Display* display, double zoom);
    ~MenuSession();
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;

    // `ownedByFrame`: the request's owner is an open X11 frame, whose end ends the menu.
    std::optional<OsMenuPath> run(const OsMenuRequest& request, bool ownedByFrame);

private:
    bool openLevel(const std::vector<OsMenuItem>& items, int parentItem, const CPoint& at, int itemAtPoint);
    // fromKeyboard also highlights the new level's first choosable item.
    void openSubmenu(std::size_t level, int item, bool fromKeyboard);
    void closeLevelsAfter(std::size_t level);
    bool grab();
    void handle(XEvent& event);
    void handleKey(KeySym key);
    int levelOf(Window window) const;
    // The level and item at a screen point: level -1 outside every menu window, item -1 on none.
    std::pair<int, int> hit(double x, double y) const;
    void pointAt(std::size_t level, int item);
    void moveHot(int step);
    void choose(std::size_t level, int item);
    void draw(std::size_t level);
    double titleWidth(const std::string& title);

    Display* display;
    // The owner frame's zoom: layouts are in units and windows in device pixels, which are units
    // times this.
    double zoom;
    int screenNumber;
    Visual* visual;
    int depth;
    GC gc = nullptr;
    MenuMetrics metrics;
    CRect monitor; // where menus may lie: the monitor within the work area, less a margin
    CFontDesc* font;
    // A 1 by 1 bitmap used only for measuring titles; when it is null, every width is 0.
    IPlatformBitmap* measureBitmap;
    std::vector<Level> levels;
    // The item that was hot when the menu opened. Pointing at it again does not arm the release.
    int initialHot = -1;
    // A release chooses only once the user pressed inside the menu or moved onto another item:
    // otherwise the release of the press that opened the menu would choose.
    bool armed = false;
    bool done = false;
    // Set only by choose; stays empty on any cancel.
    std::optional<OsMenuPath> result;
};

MenuSession::MenuSession(Display* display, double zoom)
    : display(display), zoom(zoom), screenNumber(DefaultScreen(display)),
      visual(DefaultVisual(display, screenNumber)), depth(DefaultDepth(display, screenNumber)),
      font(new CFontDesc("Helvetica", metrics.fontSize)), measureBitmap(IPlatformBitmap::create(1, 1)) {}

// Closes the submenu windows and then the top one, and releases both grabs whether or not they
// were taken. The flush makes the server let go at once.
MenuSession::~MenuSession() {
    closeLevelsAfter(0);
    if (!levels.empty()) {
        XDestroyWindow(display, levels.front().window);
        levels.clear();
    }
    if (gc) XFreeGC(display, gc);
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    XFlush(display);
    if (measureBitmap) measureBitmap->forget();
    font->forget();
}

// A title's width in units, in the menu's font; an empty title skips the measuring.
double MenuSession::titleWidth(const std::string& title) {
    if (!measureBitmap || title.empty()) return 0.0;
    CDrawContext context(measureBitmap);
    context.setFont(font);
    return context.getStringWidth(title.c_str());
}

std::optional<OsMenuPath> MenuSession::run(const OsMenuRequest& request, bool ownedByFrame) {
    // With no items, or a visual that cannot show cairo's pixels, nothing is shown and the result
    // is a cancel.
    if (request.items.empty() || !x11::showsCairoPixels(visual, depth)) return std::nullopt;
    CPoint at(finiteOr0(request.x), finiteOr0(request.y));
    // The request's point is relative to the owner view; adding the view's place on the screen
    // gives screen pixels.
    if (request.owner) {
        const OsRect view = request.owner->frameInScreen();
        at.offset(finiteOr0(view.x), finiteOr0(view.y));
    }
    const std::vector<OsScreen> screens = x11Screens(display);
    monitor = CRect();
    // Takes the monitor that holds the point. When none holds it, the first monitor with an area
    // is kept.
    for (const OsScreen& screen : screens) {
        const CRect frame(screen.frame.x, screen.frame.y, screen.frame.x + screen.frame.width,
                          screen.frame.y + screen.frame.height);
        if (monitor.isEmpty() || frame.pointInside(at)) monitor = frame;
        if (frame.pointInside(at)) break;
    }
    // Menus keep clear of the panels and of the screen's edges.
    const std::optional<CRect> workArea = desktopWorkArea(display, screenNumber);
    monitor = menuArea(monitor, workArea ? &*workArea : nullptr);
    gc = XCreateGC(display, RootWindow(display, screenNumber), 0, nullptr);
    // The item index counts only with itemAtPoint placement; otherwise -1 opens the menu below the
    // point.
    const int itemAtPoint = request.placement == OsMenuPlacement::itemAtPoint ? request.itemAtPoint : -1;
    // A failed grab cancels the menu; the destructor removes the window.
    if (!openLevel(request.items, -1, at, itemAtPoint) || !grab()) return std::nullopt;
    initialHot = levels.front().hot;

    const int connection = ConnectionNumber(display);
    // Each round waits on the socket only when Xlib has nothing queued and keeps the editor frames
    // drawn. It then handles at most 1000 events, so the owner check still runs under a flood.
    while (!done && !x11::connectionLost(display)) {
        if (!XPending(display)) {
            pollfd wait{connection, POLLIN, 0};
            poll(&wait, 1, kPollMs);
        }
        x11::keepFramesDrawn(display);
        for (int taken = 0; !done && taken < 1000 && XPending(display) > 0; ++taken) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
        // The editor's window or the host's was unmapped or destroyed, or the editor closed: the
        // menu goes with them, and the host's thread is back in its own loop at once.
        if (ownedByFrame && !x11::frameShowing(request.owner)) {
            done = true;
            // A choice made in the same round is dropped too.
            result.reset();
        }
    }
    return result;
}

// Measures and lays out the items, then places the window: a top level at the point, a submenu
// beside its parent item. It then creates, maps, pushes and draws the window. It returns false
// only when the window cannot be created.
bool MenuSession::openLevel(const std::vector<OsMenuItem>& items, int parentItem, const CPoint& at,
                            int itemAtPoint) {
    Level level;
    level.items = &items;
    level.parentItem = parentItem;
    std::vector<MenuEntry> entries;
    for (const OsMenuItem& item : items) {
        const MenuTitle text = item.separator ? MenuTitle{} : splitMenuTitle(item.title);
        entries.push_back(
            {titleWidth(text.title), item.separator, item.columnBreak, titleWidth(text.shortcut)});
    }
    // The height limit is the menu area's height in units, so a long menu becomes columns instead
    // of running off the screen.
    level.layout = layoutMenu(entries, metrics, monitor.getHeight() / zoom);
    // The window's size in whole device pixels: a layout of 101.3 by 60 units at zoom 1.5 gives
    // 152 by 90.
    const CPoint size(std::ceil(level.layout.width * zoom), std::ceil(level.layout.height * zoom));

    CPoint topLeft;
    if (levels.empty()) {
        // An index outside the items is ignored, and the menu opens below the point.
        const bool atItem = itemAtPoint >= 0 && std::size_t(itemAtPoint) < items.size();
        const CRect item = atItem ? scaled(level.layout.items[std::size_t(itemAtPoint)], zoom) : CRect();
        topLeft = placeMenu(at, atItem ? &item : nullptr, size, monitor);
        // The item under the point starts hot only when it can be chosen.
        if (atItem && choosable(items[std::size_t(itemAtPoint)])) level.hot = itemAtPoint;
    } else {
        const Level& before = levels.back();
        // Puts the parent item on the screen: its layout rectangle times zoom, moved by the parent
        // window's corner.
        CRect item = scaled(before.layout.items[std::size_t(parentItem)], zoom);
        item.offset(before.screen.left, before.screen.top);
        topLeft = placeSubmenu(item, metrics.border * zoom, size, monitor);
    }
    // Windows lie on whole pixels, so the corner is rounded and the stored rectangle matches the
    // real window.
    topLeft = CPoint(std::round(topLeft.x), std::round(topLeft.y));
    level.screen = CRect(topLeft, size);

    XSetWindowAttributes attributes{};
    // override_redirect keeps the window manager from placing or decorating the menu. save_under
    // asks the server to keep what lies below it, and no background pixmap stops the server
    // painting over it before the first draw.
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | KeyPressMask;
    // At least 1 by 1, since X rejects windows of zero size.
    level.window =
        XCreateWindow(display, RootWindow(display, screenNumber), int(topLeft.x), int(topLeft.y),
                      unsigned(std::max(1.0, size.x)), unsigned(std::max(1.0, size.y)), 0, depth, InputOutput,
                      visual, CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &attributes);
    if (!level.window) return false;
    // Compositors and tools recognise a pop-up menu by its type.
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom popupMenu = XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    XChangeProperty(display, level.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&popupMenu), 1);
    XMapRaised(display, level.window);
    levels.push_back(std::move(level));
    draw(levels.size() - 1);
    return true;
}

// Retries the pointer grab every 10 ms until kGrabPatience runs out, and without it the menu does
// not open. The keyboard gets whatever remains of the same deadline.
bool MenuSession::grab() {
    // The sync makes sure the window has been mapped first; a grab on a window that is not
    // viewable fails.
    XSync(display, False);
    const Window window = levels.front().window;
    const auto deadline = std::chrono::steady_clock::now() + kGrabPatience;
    constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // Not owner_events: every press, move and key comes to the menu, wherever it happens, so a
    // click on the editor or elsewhere cancels instead of reaching what lies below.
    while (XGrabPointer(display, window, False, kPointerEvents, GrabModeAsync, GrabModeAsync, None, None,
                        CurrentTime) != GrabSuccess) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
        // Without the keyboard the menu still works with the pointer.
        if (std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Replaces every deeper level with item's submenu. Only an opening from the keyboard highlights
// the submenu's first choosable item.
void MenuSession::openSubmenu(std::size_t level, int item, bool fromKeyboard) {
    closeLevelsAfter(level);
    const std::vector<OsMenuItem>& items = (*levels[level].items)[std::size_t(item)].submenu;
    if (!openLevel(items, item, CPoint(), -1) || !fromKeyboard) return;
    moveHot(1);
}

// Keeps levels 0 to level: closeLevelsAfter(0) leaves only the top menu.
void MenuSession::closeLevelsAfter(std::size_t level) {
    while (levels.size() > level + 1) {
        XDestroyWindow(display, levels.back().window);
        levels.pop_back();
    }
}

int MenuSession::levelOf(Window window) const {
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].window == window) return int(i);
    return -1;
}

// Item rectangles are in units, so the point is made relative to the window and divided by zoom. A
// point on the border or on a gap between columns gives item -1.
std::pair<int, int> MenuSession::hit(double x, double y) const {
    // Submenus lie over the levels before them.
    for (std::size_t i = levels.size(); i-- > 0;) {
        const Level& level = levels[i];
        if (!level.screen.pointInside(CPoint(x, y))) continue;
        const CPoint inside((x - level.screen.left) / zoom, (y - level.screen.top) / zoom);
        for (std::size_t item = 0; item < level.layout.items.size(); ++item)
            if (level.layout.items[item].pointInside(inside)) return {int(i), int(item)};
        return {int(i), -1};
    }
    return {-1, -1};
}

// Highlights the item, when it can be chosen, and opens its submenu. Deeper levels close, except
// the submenu that this same item already has open, which stays.
void MenuSession::pointAt(std::size_t level, int item) {
    // Any move other than onto the initial item of the top level arms the release.
    if (level != 0 || item != initialHot) armed = true;
    const OsMenuItem& entry = (*levels[level].items)[std::size_t(item)];
    const bool opener = levels.size() > level + 1 && levels[level + 1].parentItem == item;
    closeLevelsAfter(opener ? level + 1 : level);
    // Pointing at a separator or a disabled item clears the highlight and closes the submenus.
    const int hot = choosable(entry) ? item : -1;
    if (levels[level].hot != hot) {
        levels[level].hot = hot;
        draw(level);
    }
    if (!opener && opensSubmenu(entry)) openSubmenu(level, item, false);
}

// Steps through the deepest level, wrapping around, to the next choosable item. With none hot,
// down starts at the first item and up at the last. With 5 items, hot 4 and step 1, (4 + 1 + 5) %
// 5 gives 0. When no item can be chosen, it stops after count tries and changes nothing.
void MenuSession::moveHot(int step) {
    Level& level = levels.back();
    const int count = int(level.items->size());
    int index = level.hot;
    for (int tried = 0; tried < count; ++tried) {
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (choosable((*level.items)[std::size_t(index)])) {
            level.hot = index;
            draw(levels.size() - 1);
            return;
        }
    }
}

// The path is the parent item of each submenu level, then the chosen item: item 3 of a submenu
// opened from top item 1 gives {1, 3}.
void MenuSession::choose(std::size_t level, int item) {
    OsMenuPath path;
    for (std::size_t i = 1; i <= level; ++i)
        path.push_back(levels[i].parentItem);
    path.push_back(item);
    result = std::move(path);
    done = true;
}

// Every key acts on the deepest level and its hot item.
void MenuSession::handleKey(KeySym key) {
    const std::size_t deepest = levels.size() - 1;
    const int hot = levels.back().hot;
    const OsMenuItem* item = hot >= 0 ? &(*levels.back().items)[std::size_t(hot)] : nullptr;
    switch (key) {
    case XK_Escape:
        done = true;
        break;
    case XK_Up:
    case XK_KP_Up:
        moveHot(-1);
        break;
    case XK_Down:
    case XK_KP_Down:
        moveHot(1);
        break;
    case XK_Left:
    case XK_KP_Left:
        // Left closes the deepest submenu; on the top level it does nothing.
        if (deepest > 0) closeLevelsAfter(deepest - 1);
        break;
    case XK_Right:
    case XK_KP_Right:
        if (item && opensSubmenu(*item)) openSubmenu(deepest, hot, true);
        break;
    case XK_Return:
    case XK_KP_Enter:
        // Return opens a submenu as Right does, and otherwise chooses the hot item.
        if (item && opensSubmenu(*item))
            openSubmenu(deepest, hot, true);
        else if (item && choosable(*item))
            choose(deepest, hot);
        break;
    default:
        break;
    }
}

void MenuSession::handle(XEvent& event) {
    const int level = levelOf(event.xany.window);
    if (level < 0) {
        // The owner frame's events (its connection is ours), or those of a window already closed.
        x11::passToFrame(display, event);
        return;
    }
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) draw(std::size_t(level));
        break;
    case DestroyNotify:
        // Only someone else destroys a window the menu still shows.
        done = true;
        break;
    case MotionNotify: {
        // Skips to the newest queued motion for this window. Root coordinates let a move over any
        // level be hit-tested.
        while (XCheckTypedWindowEvent(display, event.xany.window, MotionNotify, &event)) {
        }
        const auto [at, item] = hit(event.xmotion.x_root, event.xmotion.y_root);
        // A move onto a border, a gap or outside every menu leaves the highlight as it was.
        if (at >= 0 && item >= 0) pointAt(std::size_t(at), item);
        break;
    }
    case ButtonPress: {
        if (event.xbutton.button > Button3) break; // the wheel
        const auto [at, item] = hit(event.xbutton.x_root, event.xbutton.y_root);
        if (at < 0) {
            done = true; // a click outside
            break;
        }
        // A press inside arms the release, so pressing, dragging and releasing on an item chooses
        // it.
        armed = true;
        if (item >= 0) pointAt(std::size_t(at), item);
        break;
    }
    case ButtonRelease: {
        // A release before arming belongs to the press that opened the menu.
        if (event.xbutton.button > Button3 || !armed) break;
        const auto [at, item] = hit(event.xbutton.x_root, event.xbutton.y_root);
        if (at < 0 || item < 0) break;
        const OsMenuItem& entry = (*levels[std::size_t(at)].items)[std::size_t(item)];
        // A release on an item with a submenu, or on one that cannot be chosen, does nothing.
        if (choosable(entry) && entry.submenu.empty()) choose(std::size_t(at), item);
        break;
    }
    case KeyPress:
        // Index 0 gives the key's unshifted symbol, whatever modifiers are held.
        handleKey(XLookupKeysym(&event.xkey, 0));
        break;
    default:
        break;
    }
}

// Repaints a whole level into a fresh bitmap of its window's size, drawing in units at the zoom,
// then copies the bitmap to the window.
void MenuSession::draw(std::size_t index) {
    const Level& level = levels[index];
    const int width = int(level.screen.getWidth()), height = int(level.screen.getHeight());
    IPlatformBitmap* pixels = IPlatformBitmap::create(width, height);
    if (!pixels) return;
    {
        CDrawContext context(pixels, zoom);
        context.setFont(font);
        const CRect all(0, 0, level.layout.width, level.layout.height);
        context.setFillColor(kMenuColors.back);
        context.drawRect(all, kDrawFilled);
        context.setFrameColor(kMenuColors.border);
        context.setLineWidth(metrics.border);
        const double half = metrics.border / 2;
        // The border is stroked half its width inside the edge, so the whole line falls within the
        // window.
        context.drawRect(CRect(half, half, all.right - half, all.bottom - half), kDrawStroked);
        for (std::size_t i = 0; i < level.items->size(); ++i) {
            const OsMenuItem& item = (*level.items)[i];
            const CRect& box = level.layout.items[i];
            if (item.separator) {
                // Puts the line on a pixel's middle so that a 1-unit line stays sharp at zoom 1: a
                // box from 40 to 49 draws at 44.5.
                const double y = std::floor((box.top + box.bottom) / 2) + 0.5;
                context.setFrameColor(kMenuColors.separator);
                context.drawLine(CPoint(box.left + 4, y), CPoint(box.right - 4, y));
                continue;
            }
            const bool hot = int(i) == level.hot;
            if (hot) {
                context.setFillColor(kMenuColors.hot);
                context.drawRect(box, kDrawFilled);
            }
            const CColor ink = hot             ? kMenuColors.hotText
                               : item.disabled ? kMenuColors.disabledText
                                               : kMenuColors.text;
            context.setFontColor(ink);
            const MenuTitle text = splitMenuTitle(item.title);
            // A title with a shortcut stops where its column's shortcuts start; any other title
            // runs up to the room kept for the arrow.
            const double titleRight =
                text.shortcut.empty() ? box.right - metrics.textRight : level.layout.shortcutLeft[i];
            context.drawString(text.title.c_str(),
                               CRect(box.left + metrics.textLeft, box.top, titleRight, box.bottom),
                               kLeftText);
            if (!text.shortcut.empty())
                context.drawString(
                    text.shortcut.c_str(),
                    CRect(level.layout.shortcutLeft[i], box.top, box.right - metrics.textRight, box.bottom),
                    kLeftText);
            const double middle = (box.top + box.bottom) / 2;
            // The tick is two lines forming a check mark inside the textLeft room.
            if (item.ticked) {
                context.setFrameColor(ink);
                context.setLineWidth(1.5);
                const CPoint corner(box.left + 9.5, middle + 4);
                context.drawLine(CPoint(box.left + 6, middle), corner);
                context.drawLine(corner, CPoint(box.left + 16, middle - 5));
            }
            // A submenu's arrow is a filled triangle pointing right, inside the textRight room.
            if (!item.submenu.empty()) {
                context.setFillColor(ink);
                context.drawPolygon({CPoint(box.right - 15, middle - 4.5), CPoint(box.right - 9, middle),
                                     CPoint(box.right - 15, middle + 4.5)},
                                    kDrawFilled);
            }
        }
    }
    x11::putSurface(display, level.window, gc, pixels->getSurface(), depth, 0, 0, width, height);
    pixels->forget();
}

} // namespace

// Without an owner frame, the menu gets a connection of its own and zoom 1, and then no frame
// closing can end it.
std::optional<OsMenuPath> x11ShowMenu(const OsMenuRequest& request) {
    double zoom = 1.0;
    // Held to the menu's end: the frame may close meanwhile.
    std::shared_ptr<Display> connection = x11::frameConnection(request.owner, &zoom);
    const bool ownedByFrame = connection != nullptr;
    if (!connection) connection = std::shared_ptr<Display>(x11::openDisplay(), x11::closeDisplay);
    if (!connection) return std::nullopt;
    MenuSession session(connection.get(), zoom);
    return session.run(request, ownedByFrame);
}

} // namespace VSTGUI
