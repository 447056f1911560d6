// Pop-up menus: a list of items shown at a point, waiting for the user's choice.
//
// This machine has no menu window of its own: whatever can show one (a window-system layer, a
// test) registers itself as the one presenter, which shows the request modally and answers with
// the chosen item. With none registered every request is cancelled at once.
//
// The point is in the owner view's own pixels: device pixels of that view, zoom applied, origin
// at the view's top left. That is the unit a native menu takes. Callers that work in unzoomed
// units multiply by their zoom first (the kit's option menu does); callers without a zoom of
// their own pass their points unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class OsView;

struct OsMenuItem {
    std::string title; // UTF-8
    int64_t id = 0;    // the caller's own number for the item; the answer does not use it
    bool ticked = false;
    bool disabled = false;
    bool separator = false;          // a line; never chosen
    bool columnBreak = false;        // this item starts a new column
    std::vector<OsMenuItem> submenu; // an item with a submenu opens it; never chosen itself
};

enum class OsMenuPlacement {
    belowPoint,  // the menu's top left 5 pixels below the point
    itemAtPoint, // item `itemAtPoint` of the top level over the point (its top left at the point)
};

struct OsMenuRequest {
    std::vector<OsMenuItem> items;
    OsView* owner = nullptr; // the view the point belongs to; may be null (then screen pixels)
    double x = 0.0;
    double y = 0.0;
    OsMenuPlacement placement = OsMenuPlacement::belowPoint;
    int32_t itemAtPoint = 0;
};

// The chosen item: its index in the top level, then its index in each submenu down to it.
using OsMenuPath = std::vector<int32_t>;

// Shows the request and answers with the chosen path, or nothing when the user cancelled.
using OsMenuPresenter = std::function<std::optional<OsMenuPath>(const OsMenuRequest&)>;

// Registers the presenter (an empty one removes it) and returns the one registered before.
OsMenuPresenter osSetMenuPresenter(OsMenuPresenter presenter);
bool osHasMenuPresenter();

// Hands the request to the presenter and returns its answer; nothing without a presenter, and
// nothing when the answer does not name an item that can be chosen (out of range, a separator,
// disabled, or an item that holds a submenu). No lock of this layer is held while the presenter
// runs.
std::optional<OsMenuPath> osRunMenu(const OsMenuRequest& request);
