/*
 * Keeps the one registered menu presenter and runs requests through it. Any answer that does not
 * lead to a choosable leaf item is dropped, so a caller only receives a path it can index into its
 * own items.
 */
#include "platform/os/osMenu.h"

#include "platform/os/osRegisteredHandler.h"

namespace {
OsRegisteredHandler<OsMenuPresenter>& registered() {
    static OsRegisteredHandler<OsMenuPresenter> presenter;
    return presenter;
}

// A presenter is outside code: an answer is used only when it leads to an item one can choose.
bool choosable(const std::vector<OsMenuItem>& items, const OsMenuPath& path) {
    if (path.empty()) return false;
    const std::vector<OsMenuItem>* level = &items;
    // Walks one level per path entry. For {2,0}, top-level item 2 must be enabled, not a
    // separator, and hold a submenu, and item 0 of that submenu must be enabled with no submenu of
    // its own. Any index outside its level fails.
    for (std::size_t depth = 0; depth < path.size(); ++depth) {
        const int32_t index = path[depth];
        if (index < 0 || static_cast<std::size_t>(index) >= level->size()) return false;
        const OsMenuItem& item = (*level)[static_cast<std::size_t>(index)];
        if (item.separator || item.disabled) return false;
        if (depth + 1 == path.size()) return item.submenu.empty();
        level = &item.submenu;
    }
    return false;
}
} // namespace

OsMenuPresenter osSetMenuPresenter(OsMenuPresenter presenter) {
    return registered().exchange(std::move(presenter));
}

bool osHasMenuPresenter() {
    return registered().has();
}

std::optional<OsMenuPath> osRunMenu(const OsMenuRequest& request) {
    const OsMenuPresenter presenter = registered().get();
    if (!presenter) return std::nullopt;
    std::optional<OsMenuPath> answer = presenter(request);
    if (answer && !choosable(request.items, *answer)) return std::nullopt;
    return answer;
}
