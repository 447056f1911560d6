/*
 * Registers a menu presenter and a file dialog that record each request, run the observer
 * unlocked, and then answer under the lock from the stored answers. The destructor restores both
 * replaced hooks. A menu answer given by id or by titles is resolved into an index path against
 * the items of that very request, so one answer fits menus of different shapes. The setters and
 * readers take the same mutex as the hooks.
 */
#include "tests/support/chooser.h"

#include <utility>

namespace {

// Separators and items holding a submenu are never chosen: only leaves match by id or title.
bool isLeaf(const OsMenuItem& item) {
    return !item.separator && item.submenu.empty();
}

// Depth-first search, trying each item's subtree before its next sibling. The path grows on the
// way down and shrinks on backtracking, so on success it holds the indices from the top level
// down, and on failure it is left as it was.
bool findId(const std::vector<OsMenuItem>& items, int64_t id, OsMenuPath& path) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        path.push_back(int32_t(i));
        const OsMenuItem& item = items[i];
        if ((isLeaf(item) && item.id == id) || findId(item.submenu, id, path)) return true;
        path.pop_back();
    }
    return false;
}

// Titles may hold "/" themselves: an item whose whole title matches what is left wins, else a
// submenu whose title and "/" begin it.
bool findTitles(const std::vector<OsMenuItem>& items, const std::string& titles, OsMenuPath& path) {
    // Exact leaf matches come first: with titles "A/B", a leaf titled "A/B" wins over item "B" in
    // submenu "A".
    for (std::size_t i = 0; i < items.size(); ++i)
        if (isLeaf(items[i]) && items[i].title == titles) {
            path.push_back(int32_t(i));
            return true;
        }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const OsMenuItem& item = items[i];
        const std::string prefix = item.title + "/";
        // A submenu is entered only when the titles begin with its title plus "/". If nothing
        // under it matches, the next submenu with a matching prefix is tried.
        if (item.submenu.empty() || titles.compare(0, prefix.size(), prefix) != 0) continue;
        path.push_back(int32_t(i));
        if (findTitles(item.submenu, titles.substr(prefix.size()), path)) return true;
        path.pop_back();
    }
    return false;
}

} // namespace

tChooser::tChooser() {
    previousPresenter = osSetMenuPresenter([this](const OsMenuRequest& request) -> std::optional<OsMenuPath> {
        Request seen;
        seen.menu = request;
        // beforeAnswer records the request and copies the observer under the lock, then releases
        // it, so the observer may call the setters and readers.
        if (const auto callback = beforeAnswer(seen)) callback(seen);
        std::lock_guard guard(lock);
        return answerFor(request.items);
    });
    previousDialog =
        osSetFileDialog([this](const OsFileDialogRequest& request, std::vector<std::string>* chosen) {
            Request seen;
            seen.kind = Request::Kind::dialog;
            seen.dialog = request;
            if (const auto callback = beforeAnswer(seen)) callback(seen);
            std::lock_guard guard(lock);
            // Without an answer the dialog reports cancel and leaves chosen untouched. With one,
            // chosen holds only that path.
            if (!dialogAnswer) return false;
            *chosen = {*dialogAnswer};
            return true;
        });
}

tChooser::~tChooser() {
    osSetMenuPresenter(previousPresenter);
    osSetFileDialog(previousDialog);
}

std::function<void(const tChooser::Request&)> tChooser::beforeAnswer(Request request) {
    std::lock_guard guard(lock);
    recorded.push_back(std::move(request));
    return callback;
}

void tChooser::choose(int32_t index) {
    choosePath(OsMenuPath{index});
}

void tChooser::choosePath(OsMenuPath path) {
    std::lock_guard guard(lock);
    // Replaces any earlier answer of any kind, and the fields this kind does not use stay empty.
    menuAnswer = {MenuAnswer::By::path, std::move(path), 0, {}};
}

void tChooser::chooseId(int64_t id) {
    std::lock_guard guard(lock);
    menuAnswer = {MenuAnswer::By::id, {}, id, {}};
}

void tChooser::chooseTitle(std::string titles) {
    std::lock_guard guard(lock);
    menuAnswer = {MenuAnswer::By::titles, {}, 0, std::move(titles)};
}

void tChooser::cancel() {
    std::lock_guard guard(lock);
    // A default MenuAnswer is By::cancel.
    menuAnswer = {};
}

void tChooser::answerDialog(std::string path) {
    std::lock_guard guard(lock);
    dialogAnswer = std::move(path);
}

void tChooser::cancelDialog() {
    std::lock_guard guard(lock);
    dialogAnswer.reset();
}

void tChooser::onRequest(std::function<void(const Request&)> observer) {
    std::lock_guard guard(lock);
    callback = std::move(observer);
}

std::vector<OsMenuRequest> tChooser::requests() const {
    std::lock_guard guard(lock);
    std::vector<OsMenuRequest> menus;
    // The part of a request that does not match its kind stays default-constructed, so only the
    // kind decides which part is read.
    for (const Request& request : recorded)
        if (request.kind == Request::Kind::menu) menus.push_back(request.menu);
    return menus;
}

std::vector<OsFileDialogRequest> tChooser::dialogs() const {
    std::lock_guard guard(lock);
    std::vector<OsFileDialogRequest> found;
    for (const Request& request : recorded)
        if (request.kind == Request::Kind::dialog) found.push_back(request.dialog);
    return found;
}

std::vector<tChooser::Request> tChooser::all() const {
    std::lock_guard guard(lock);
    return recorded;
}

std::optional<OsMenuPath> tChooser::answerFor(const std::vector<OsMenuItem>& items) const {
    OsMenuPath path;
    switch (menuAnswer.by) {
    case MenuAnswer::By::cancel:
        return std::nullopt;
    case MenuAnswer::By::path:
        // Given as the test wrote it: the menu seam refuses a path that names nothing.
        return menuAnswer.path;
    case MenuAnswer::By::id:
        // The first leaf at any depth with the id wins, in depth-first order, and no match
        // cancels.
        if (findId(items, menuAnswer.id, path)) return path;
        return std::nullopt;
    case MenuAnswer::By::titles:
        if (findTitles(items, menuAnswer.titles, path)) return path;
        return std::nullopt;
    }
    // Reached for no value of By; it keeps every path returning.
    return std::nullopt;
}
